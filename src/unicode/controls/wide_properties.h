#pragma once

#include <QObject>

#include "platform/base/form_stream.h"

namespace reelpost::unicode {

/// Declares the entries "W" and "_UTF7" that older forms hold for a wide text. Both are read and dropped.
void DefineWideStringProperty(TFiler& filer, const std::string& name);

/// Does so for each published text of `instance`, and declares the same two entries for each published character,
/// which are read and, when it is not the default, written. A property is published when its name has a capital;
/// the class info "NameDefault" declares a character's default.
void DefineWideProperties(TFiler& filer, QObject& instance);

}  // namespace reelpost::unicode
