// The companion as a Parley consumer of the running program, to try its handshake by hand and from
// the tests:
//   parley_companion_probe PROVIDER-TEAM [hide|answer|endpoint PAIRING-ID]
// It must run as "com.brindle.Tidewalk" (or as the application PARLEY_PEER_ID names): a desktop entry
// of that id whose Exec line names this program, declaring the consumer scheme and signed by the team
// "TX4Q7LM2HZ" (by another team, it asks like any other application). It opens its inbox for
// the consumer scheme and announces itself, waits up to 20 s for the program ("com.corvane.wharfSide")
// to announce itself, asks it (proved as PROVIDER-TEAM) on its own for read, control and observe,
// then for the new pairing's port, and then reads the docks, subscribes and, with "hide", hides the
// first dock (DocksProbeSteps.h). With "answer" it asks nothing on its own: it waits up to 30 s for
// the program's integration-offer and connects answering it, with the scopes and the replacement
// offered. With "endpoint" it only asks the program for the port of a pairing it holds already. It
// writes "offer <request id> scopes=<n>" for the offer it answers, "paired <pairing id>
// label=<label> scopes=<n>", "port <port>" and the docks' lines, or "failed <case>" (exit 1).
// Without PARLEY_PEER_INBOX_FOLDER it lives on this desktop: the XDG applications folders, the trust
// folder "/etc/parley/teams", presence through Avahi and the user's inbox folder. With it, it takes
// the settings of the test peers (PARLEY_PEER_INBOX_FOLDER, PARLEY_PEER_APPLICATIONS,
// PARLEY_PEER_TRUST): a folder directory, those applications folders, a trust folder of its user's.
// With PARLEY_PEER_GL=1 it first draws with OpenGL on the display, as a companion that renders does
// (without a graphics card, into code of no file the renderer compiles).
#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <atomic>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "../../parley/apps/peer/PeerSupport.h"
#include "DocksProbeSteps.h"
#include "parley/apps/EndpointResolver.h"
#include "parley/apps/IntegrationConnection.h"
#include "parley/apps/ParleyInbox.h"
#include "platform/Paths.h"
#include "platform/linux/AvahiServiceDirectory.h"
#include "platform/linux/DesktopEntryBundles.h"
#include "platform/linux/DesktopEntrySignatures.h"
#include "platform/sim/FolderServiceDirectory.h"
#include "platform/sim/SimApplications.h"

namespace {

using namespace wharfside;

// The consumer it is: the companion, or the application PARLEY_PEER_ID names (a copy of this program
// of its own, as an entry names one program only), to try another application's request.
std::string consumerID() {
    const auto named = testing::peer::setting("PARLEY_PEER_ID");
    return named.empty() ? "com.brindle.Tidewalk" : named;
}
constexpr const char* kProgram = "com.corvane.wharfSide";

// The program's proved location once it announces itself; none after 20 s.
std::optional<std::filesystem::path> programLocation(const parley::ParleyApplications& applications) {
    for (int i = 0; i < 400; ++i) {
        if (auto location = applications.runningApplicationURL(kProgram)) return location;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

// The first offer of the program within 30 s; none after.
class Offers {
  public:
    void take(const parley::AuthenticatedAppMessage& message) {
        auto offer = parley::IntegrationConnectionRequest::fromOffer(message);
        if (!offer || offer->provider.identity.bundleID != kProgram) return;
        const std::lock_guard guard(lock_);
        if (!offer_) offer_ = std::move(offer);
        came_.notify_all();
    }
    std::optional<parley::IntegrationConnectionRequest> wait() {
        std::unique_lock guard(lock_);
        came_.wait_for(guard, std::chrono::seconds(30), [this] { return offer_.has_value(); });
        return offer_;
    }

  private:
    std::mutex lock_;
    std::condition_variable came_;
    std::optional<parley::IntegrationConnectionRequest> offer_;
};

int consume(QCoreApplication& application, parley::ParleyApplications& applications, const std::string& team,
            const std::string& mode, const std::string& pairing) {
    parley::IntegrationConnection connection(applications);
    parley::EndpointResolver resolver(parley::EndpointResolver::Workspace::of(applications));
    Offers offers;
    parley::ParleyInbox inbox(
        applications, consumerID(), {std::string(parley::kConsumerScheme)},
        [&](const std::string& url, std::optional<parley::AuthenticatedAppMessage> message) {
            if (message) {
                connection.receive(*message);
                offers.take(*message);
            }
            resolver.handle(url);
        });
    std::atomic<int> status = 0;
    // The main loop runs the inbox while the calls wait on a thread of their own.
    std::jthread asking([&] {
        try {
            namespace docks = parley::contracts::WharfsideDocks;
            std::filesystem::path entry;
            std::set<std::string> scopes = {std::string(docks::WharfsideParley::readScope()),
                                            std::string(docks::WharfsideParley::controlScope()),
                                            std::string(docks::WharfsideParley::observeScope())};
            std::optional<Uuid> replacing;
            std::optional<Uuid> origin;
            if (mode == "endpoint") {
                const auto location = programLocation(applications);
                const auto id = Uuid::parse(pairing);
                if (!location || !id) parley::fail(parley::ParleyError::unavailable);
                const auto port = resolver.resolve(*id, *location, consumerID());
                std::cout << "port " << port << std::endl;
                QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
                return;
            }
            if (mode == "answer") {
                const auto offer = offers.wait();
                if (!offer) parley::fail(parley::ParleyError::timedOut);
                std::cout << "offer " << offer->id.toString() << " scopes=" << offer->scopes.size()
                          << std::endl;
                if (offer->provider.identity.teamID != team)
                    parley::fail(parley::ParleyError::permissionDenied);
                entry = offer->provider.applicationURL;
                scopes = offer->scopes;
                replacing = offer->replacesID;
                origin = offer->id;
            } else {
                const auto location = programLocation(applications);
                if (!location) parley::fail(parley::ParleyError::unavailable);
                entry = *location;
            }
            const auto record =
                connection.connect(entry, {kProgram, team}, consumerID(), scopes, replacing, origin);
            std::cout << "paired " << record.credential.id().toString()
                      << " label=" << record.label.value_or("") << " scopes=" << record.scopes.size()
                      << std::endl;
            const auto port = resolver.resolve(record.credential.id(), entry, consumerID());
            std::cout << "port " << port << std::endl;
            probe::readHideAndWatch(std::make_shared<parley::ParleyClient>(port, record.credential),
                                    mode == "hide");
        } catch (const MCPHostError& error) {
            std::cout << "failed " << error.code() << std::endl;
            status = 1;
        } catch (const std::exception& error) {
            std::cout << "failed " << error.what() << std::endl;
            status = 1;
        }
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    application.exec();
    asking.join();
    return status;
}

}  // namespace

// Compiles a shader and draws a triangle with it once; false without a context.
bool drawWithOpenGL() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) return false;
    auto* gl = context.functions();
    const char* vertex = "attribute vec4 p; void main() { gl_Position = p; }";
    const char* fragment = "void main() { gl_FragColor = vec4(1.0, 0.5, 0.2, 1.0); }";
    const GLuint program = gl->glCreateProgram();
    for (auto [type, source] :
         {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = gl->glCreateShader(type);
        gl->glShaderSource(shader, 1, &source, nullptr);
        gl->glCompileShader(shader);
        gl->glAttachShader(program, shader);
    }
    gl->glLinkProgram(program);
    gl->glUseProgram(program);
    const GLfloat triangle[] = {-1, -1, 0, 1, 1, -1, 0, 1, 0, 1, 0, 1};
    gl->glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, triangle);
    gl->glEnableVertexAttribArray(0);
    gl->glDrawArrays(GL_TRIANGLES, 0, 3);
    gl->glFinish();
    context.doneCurrent();
    return true;
}

int main(int argc, char** argv) {
    const bool drawing = testing::peer::setting("PARLEY_PEER_GL") == "1";
    std::unique_ptr<QCoreApplication> started;
    if (drawing)
        started = std::make_unique<QGuiApplication>(argc, argv);
    else
        started = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& application = *started;
    if (drawing && !drawWithOpenGL()) {
        std::cerr << "no OpenGL context\n";
        return 1;
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string mode = arguments.size() >= 2 ? arguments[1] : "";
    const std::string pairing = arguments.size() == 3 ? arguments[2] : "";
    if (arguments.empty() || arguments.size() > 3 ||
        (arguments.size() == 2 && mode != "hide" && mode != "answer") ||
        (arguments.size() == 3 && mode != "endpoint")) {
        std::cerr << "usage: " << argv[0] << " PROVIDER-TEAM [hide|answer|endpoint PAIRING-ID]\n";
        return 2;
    }
    platform::SimApplications launcher;
    const auto folder = testing::peer::setting("PARLEY_PEER_INBOX_FOLDER");
    if (!folder.empty()) {
        const platform::DesktopEntryBundles bundles(testing::peer::bundleFolders());
        const platform::DesktopEntrySignatures signatures(testing::peer::trustFolder());
        platform::FolderServiceDirectory directory(folder);
        parley::ParleyApplications applications({bundles, signatures, directory, launcher, folder});
        return consume(application, applications, arguments[0], mode, pairing);
    }
    const auto inboxFolder = platform::Paths::parleyInboxFolder();
    if (!inboxFolder) {
        std::cerr << "no private inbox folder in the runtime folder\n";
        return 1;
    }
    const platform::DesktopEntryBundles bundles(platform::DesktopEntryBundles::defaultOptions());
    const platform::DesktopEntrySignatures signatures(platform::DesktopEntrySignatures::Options{});
    platform::AvahiServiceDirectory directory(platform::AvahiServiceDirectory::Options{});
    parley::ParleyApplications applications({bundles, signatures, directory, launcher, *inboxFolder});
    return consume(application, applications, arguments[0], mode, pairing);
}
