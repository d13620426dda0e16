// Catalogue texts as Qt strings.
//
//   label->setText(UiText(AdminText::StateConnected));
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "admin/messages/lingvo_lib.h"

namespace qvn::admin {

// Passes the view's size along with its data, so the text needs no terminating NUL; its bytes are
// read as UTF-8.
inline QString UiText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString UiText(AdminText text) {
    return UiText(AdminTextOf(text));
}

}  // namespace qvn::admin
