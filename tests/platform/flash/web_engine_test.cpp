#include "platform/flash/web_engine.h"

#include <gmock/gmock.h>

#include <QStringList>

namespace reelpost {
namespace {

QStringList heard;

void Hear(QtMsgType, const QMessageLogContext&, const QString& message) { heard.push_back(message); }

TEST(WebEngineTest, StartsWithoutOpenGLAndKeepsQuietOnlyAboutThat) {
    qunsetenv("QT_XCB_GL_INTEGRATION");
    qInstallMessageHandler(Hear);
    PrepareWebEngine();
    EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), "none");

    qWarning("QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled");
    qWarning("No suitable graphics backend found\n");
    qWarning("No suitable graphics backend found for printing");
    qInfo("No suitable graphics backend found");
    qInstallMessageHandler(nullptr);
    EXPECT_THAT(heard, testing::ElementsAre("No suitable graphics backend found for printing",
                                            "No suitable graphics backend found"));
}

}  // namespace
}  // namespace reelpost
