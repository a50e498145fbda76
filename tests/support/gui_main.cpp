#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/gui/application.h"
#include "platform/gui/message_box.h"

int main(int argc, char** argv) {
    using namespace reelpost;
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    // A real box would wait for ever. Tests that expect one install a handler of their own.
    ScopedMessageHandler unexpected([](const MessageRequest& request) {
        ADD_FAILURE() << "Unexpected message box: " << ToUtf8(request.text);
        return mrCancel;
    });
    return RUN_ALL_TESTS();
}
