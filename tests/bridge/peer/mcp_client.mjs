// An MCP client of the official SDK that starts wharfside-mcp on standard input and output, runs
// one scenario and prints what it saw as one JSON object.
//   node mcp_client.mjs <peers folder> <scenario> <tool> [tool arguments...]
// Scenarios: "session" (tools, an unknown tool, prompts, resources), "list" (tools/list only) and
// "call" (tools/list, then each [name, arguments] of the JSON list in $MCP_CALLS). With
// $MCP_CLIENT_DEFAULT_ENV set the tool gets only the SDK's default environment (HOME, LOGNAME,
// PATH, SHELL, TERM, USER), as an AI client's configuration without "env" starts it.
import path from "node:path";

const [peers, scenario, command, ...args] = process.argv.slice(2);
const sdk = (name) => import(path.join(peers, "node_modules/@modelcontextprotocol/sdk/dist/esm", name));
const { Client } = await sdk("client/index.js");
const { StdioClientTransport } = await sdk("client/stdio.js");

const env = process.env.MCP_CLIENT_DEFAULT_ENV ? undefined : { ...process.env };
const transport = new StdioClientTransport({ command, args, env, stderr: "pipe" });
const started = performance.now();
let stderr = "";
transport.stderr.on("data", (chunk) => (stderr += chunk));
const transportErrors = [];
const client = new Client({ name: "wharfside-tests", version: "1.0.0" });
await client.connect(transport);
// Set after connecting: the client installs its own handler there.
const previous = transport.onerror;
transport.onerror = (error) => {
  transportErrors.push(String(error));
  previous?.(error);
};

// Each step on standard error, so that a step that never ends can be named.
const failure = async (work) => {
  process.stderr.write(`step: ${work.toString()}\n`);
  try {
    return { result: await work() };
  } catch (error) {
    return { error: { code: error.code ?? null, message: String(error.message) } };
  }
};

const out = { serverVersion: client.getServerVersion(), protocol: transport.protocolVersion ?? null };
out.tools = await failure(() => client.listTools());
// From the tool's start to its first answer from the application, in milliseconds.
out.firstAnswerMs = performance.now() - started;
if (scenario === "session") {
  out.unknownTool = await failure(() => client.callTool({ name: "wharfside_no_such_tool", arguments: {} }));
  out.prompts = await failure(() => client.listPrompts());
  out.layoutSetup = await failure(() => client.getPrompt({ name: "layout-setup" }));
  out.assistant = await failure(() => client.getPrompt({ name: "wharfside-assistant" }));
  out.unknownPrompt = await failure(() => client.getPrompt({ name: "no-such-prompt" }));
  out.resources = await failure(() => client.listResources());
  out.reads = [];
  for (const resource of out.resources.result?.resources ?? [])
    out.reads.push(await failure(() => client.readResource({ uri: resource.uri })));
  out.unknownResource = await failure(() => client.readResource({ uri: "skill://nowhere/SKILL.md" }));
}
process.stderr.write("closing\n");
if (scenario === "call") {
  out.calls = [];
  for (const [name, args] of JSON.parse(process.env.MCP_CALLS ?? "[]"))
    out.calls.push(await failure(() => client.callTool({ name, arguments: args })));
}
await client.close();
out.transportErrors = transportErrors;
out.stderr = stderr;
process.stdout.write(JSON.stringify(out) + "\n");
