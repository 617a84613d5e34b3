/*
 * Turns the kit's request structs into JSON trees. Each encoder fills a KitObjectWriter, which
 * spells the field names in snake case, and then takes the finished object out of it. An optional
 * member without a value leaves no key behind, not even a null. Bodies that carry a device pass
 * through setDevice last, and nested structs reach their own KitCoder through set. The encoders
 * keep no state between calls.
 */
#include "RequestBodies.h"

namespace wharfside::kit {

namespace {

// Adds the device's fields beside the body's own, not in a nested object, so a body must not use
// the same names: set would overwrite its value. Returns the writer it was given, so the caller
// can take the object straight from the call.
KitObjectWriter& setDevice(KitObjectWriter& writer, const DeviceFields& device) {
    return writer.setIfPresent("deviceName", device.deviceName)
        .setIfPresent("deviceFingerprint", device.deviceFingerprint)
        .set("appIdentifier", device.appIdentifier)
        .setIfPresent("abilities", device.abilities);
}

}  // namespace

Json KitCoder<BrowserLoginStartRequest>::encode(const BrowserLoginStartRequest& body) {
    KitObjectWriter writer;
    writer.setIfPresent("email", body.email).set("callbackUrl", body.callbackUrl);
    // take moves the object out of the writer, so it has to come after the last field.
    return setDevice(writer, body.device).take();
}

Json KitCoder<BrowserLoginExchangeRequest>::encode(const BrowserLoginExchangeRequest& body) {
    KitObjectWriter writer;
    writer.set("code", body.code).setIfPresent("flowId", body.flowId);
    return setDevice(writer, body.device).take();
}

Json KitCoder<DashboardLoginLinkRequest>::encode(const DashboardLoginLinkRequest& body) {
    // Without a destination the body is an empty object, "{}", rather than no body.
    return KitObjectWriter().setIfPresent("destination", body.destination).take();
}

// The password may be absent, but the "cf_turnstile_response" key is written even when its text is
// empty.
Json KitCoder<RegisterRequest>::encode(const RegisterRequest& body) {
    KitObjectWriter writer;
    writer.set("email", body.email)
        .setIfPresent("password", body.password)
        .setIfPresent("name", body.name)
        .set("cfTurnstileResponse", body.cfTurnstileResponse);
    return setDevice(writer, body.device).take();
}

Json KitCoder<VerifyEmailRequest>::encode(const VerifyEmailRequest& body) {
    KitObjectWriter writer;
    writer.set("email", body.email).set("code", body.code);
    return setDevice(writer, body.device).take();
}

Json KitCoder<ResendVerificationRequest>::encode(const ResendVerificationRequest& body) {
    return KitObjectWriter().set("email", body.email).take();
}

Json KitCoder<LoginRequest>::encode(const LoginRequest& body) {
    KitObjectWriter writer;
    // The mode is written in every case, while the password appears only when the body holds one.
    writer.set("email", body.email).set("mode", body.mode).setIfPresent("password", body.password);
    return setDevice(writer, body.device).take();
}

Json KitCoder<LoginCodeRequest>::encode(const LoginCodeRequest& body) {
    KitObjectWriter writer;
    writer.set("email", body.email).set("code", body.code);
    return setDevice(writer, body.device).take();
}

Json KitCoder<PasskeyLoginOptionsRequest>::encode(const PasskeyLoginOptionsRequest& body) {
    return KitObjectWriter().set("email", body.email).take();
}

// The field names go through snakeCaseKey like any others, so "clientDataJSON" is sent as
// "client_data_json".
Json KitCoder<PasskeyLoginVerifyRequest::Response>::encode(
    const PasskeyLoginVerifyRequest::Response& response) {
    return KitObjectWriter()
        .set("authenticatorData", response.authenticatorData)
        .set("clientDataJSON", response.clientDataJSON)
        .set("signature", response.signature)
        .take();
}

Json KitCoder<PasskeyLoginVerifyRequest>::encode(const PasskeyLoginVerifyRequest& body) {
    KitObjectWriter writer;
    writer.set("credentialId", body.credentialId)
        .setIfPresent("rawId", body.rawId)
        .set("type", body.type)
        .set("response", body.response);
    return setDevice(writer, body.device).take();
}

Json KitCoder<PasskeyRegistrationOptionsRequest>::encode(const PasskeyRegistrationOptionsRequest& body) {
    return KitObjectWriter().setIfPresent("name", body.name).take();
}

Json KitCoder<PasskeyRegistrationVerifyRequest::Response>::encode(
    const PasskeyRegistrationVerifyRequest::Response& response) {
    return KitObjectWriter()
        .set("clientDataJSON", response.clientDataJSON)
        .set("attestationObject", response.attestationObject)
        .setIfPresent("transports", response.transports)
        .take();
}

// Each identifier is optional by itself, so "credential_id", "id" and "raw_id" can appear together
// or in part. Unlike the login body, this one carries no device fields.
Json KitCoder<PasskeyRegistrationVerifyRequest>::encode(const PasskeyRegistrationVerifyRequest& body) {
    return KitObjectWriter()
        .setIfPresent("credentialId", body.credentialId)
        .setIfPresent("id", body.id)
        .setIfPresent("rawId", body.rawId)
        .set("type", body.type)
        .setIfPresent("name", body.name)
        .set("response", body.response)
        .take();
}

// These names are single lower-case words, which snakeCaseKey leaves as they are. Only "feature"
// can be absent from the object.
Json KitCoder<CreateUploadRequest>::encode(const CreateUploadRequest& body) {
    return KitObjectWriter()
        .set("app", body.app)
        .set("name", body.name)
        .set("size", body.size)
        .set("mime", body.mime)
        .set("checksum", body.checksum)
        .setIfPresent("feature", body.feature)
        .take();
}

}  // namespace wharfside::kit
