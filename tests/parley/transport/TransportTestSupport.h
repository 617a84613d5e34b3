/*
 * Tools shared by the transport tests for acting as the other end of a connection and for watching
 * what the transport records. Raw sockets and a ready-made client hello serve tests that stop
 * before or inside the handshake; exported identities and PeerProcess let outside programs
 * complete one. DiagnosticMark writes a unique line into the shared diagnostics and later reads
 * what follows it, so earlier tests do not disturb the result. Background work is awaited by
 * polling with a deadline.
 */
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "parley/core/TransportDiagnostics.h"
#include "parley/pairing/TLSIdentity.h"

namespace wharfside::testing {

// A plain TCP connection to 127.0.0.1:port (the caller closes it); the listener accepts it before
// any TLS.
inline int rawConnect(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The system completes the connect from its listen queue, so success does not mean that the
    // listener has accepted yet.
    EXPECT_EQ(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return socket;
}

// The bytes of a TLS 1.3 client hello offering the Parley protocol, made by OpenSSL into memory.
inline std::string clientHello() {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION);
    // ALPN names carry a length byte in front: 0x0e is 14, the length of parley-spike/1. The size
    // passed below leaves out the literal's closing zero, 15 bytes in all.
    static const unsigned char kProtocol[] = "\x0eparley-spike/1";
    SSL_CTX_set_alpn_protos(context, kProtocol, sizeof kProtocol - 1);
    SSL* session = SSL_new(context);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    // The session owns both buffers from here on, so SSL_free releases them too.
    SSL_set_bio(session, in, out);
    SSL_set_connect_state(session);
    // Cannot finish, as there is no answer to read: it writes the hello to `out` and stops. The
    // result is therefore not looked at.
    SSL_do_handshake(session);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    // Copied while the session lives, because `data` points into the buffer that SSL_free
    // releases.
    std::string hello(data, static_cast<std::size_t>(size));
    SSL_free(session);
    SSL_CTX_free(context);
    return hello;
}

// Writes a role's identity as "<name>.pem" and "<name>.key" in `folder`: what an openssl or python3
// peer presents. Returns the two paths.
inline std::pair<QString, QString> exportIdentity(const QString& folder, const QString& name,
                                                  const parley::PairingCredential& credential,
                                                  parley::TLSRole role,
                                                  const platform::Clock& clock = platform::Clock::system()) {
    // The clock decides the time the certificate is made for, so a clock set in the past gives one
    // that has already run out.
    const auto identity = parley::makeTLSIdentity(credential, role, clock);
    const QString certificate = folder + "/" + name + ".pem";
    const QString key = folder + "/" + name + ".key";
    FILE* out = std::fopen(certificate.toUtf8().constData(), "w");
    PEM_write_X509(out, identity.certificate.get());
    std::fclose(out);
    out = std::fopen(key.toUtf8().constData(), "w");
    // No cipher is given, so the key is written unencrypted and the peer needs no passphrase.
    PEM_write_PrivateKey(out, identity.privateKey.handle(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    return {certificate, key};
}

// A peer program; killed when the test ends.
class PeerProcess {
  public:
    PeerProcess(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                bool closeInput = true) {
        // Error output joins standard output, so a wait for text finds it in either.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, arguments);
        process_.waitForStarted(5000);
        if (!input.isEmpty()) {
            process_.write(input);
            process_.waitForBytesWritten(5000);
        }
        // Closing tells the program that its input has ended. Callers pass false for a peer that
        // should go on running with its input open.
        if (closeInput) process_.closeWriteChannel();
    }
    ~PeerProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Waits until the output holds `text` (true) or `seconds` passed.
    bool waitForOutput(const QByteArray& text, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Output is gathered across reads, so text that arrives in two pieces is still found. Each
        // wait lasts at most 100 ms, so the deadline is checked often.
        while (!output_.contains(text) && std::chrono::steady_clock::now() < end) {
            process_.waitForReadyRead(100);
            output_ += process_.readAll();
        }
        return output_.contains(text);
    }
    bool waitForExit(double seconds = 10) {
        const bool ended = process_.waitForFinished(static_cast<int>(seconds * 1000));
        // Collects what the program printed last, for output() to return after the exit.
        output_ += process_.readAll();
        return ended;
    }
    void closeInput() { process_.closeWriteChannel(); }
    QByteArray output() {
        output_ += process_.readAll();
        return output_;
    }

  private:
    QProcess process_;
    QByteArray output_;
};

// The diagnostic lines recorded since the mark was made.
class DiagnosticMark {
  public:
    // The number makes each marker unique within the process, so lines() cannot stop at the marker
    // of another test.
    DiagnosticMark() : marker_("test mark " + std::to_string(++count())) {
        parley::TransportDiagnostics::record(marker_);
    }
    std::vector<std::string> lines() const {
        const auto all = parley::TransportDiagnostics::events();
        std::vector<std::string> after;
        bool seen = false;
        for (const auto& line : all) {
            // Tested before the marker is compared, so the marker itself is left out. If the
            // marker is not among the events, the result is empty.
            if (seen) after.push_back(line);
            if (line == marker_) seen = true;
        }
        return after;
    }
    // Compares whole lines; part of a line does not match.
    bool contains(const std::string& line) const {
        const auto held = lines();
        return std::find(held.begin(), held.end(), line) != held.end();
    }

  private:
    static int& count() {
        static int value = 0;
        return value;
    }
    std::string marker_;
};

// Calls `condition` until it holds or `seconds` passed.
template <class Condition>
bool eventually(Condition condition, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        // The deadline is looked at after a failed check, so the condition is tried at least once
        // even with zero seconds.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace wharfside::testing
