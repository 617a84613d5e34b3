// Compiles the shared precompiled header; the targets reuse it.
