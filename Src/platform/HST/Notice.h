// Notices for the user (a warning with a caption), shown by the host.
#pragma once

#include <string>

#include <boost/function.hpp>

namespace HST {

using NoticeHandler =
    boost::function<void(const std::u16string& text, const std::u16string& caption)>;

// The host's way of showing a notice; an empty handler removes it.
void SetNoticeHandler(NoticeHandler handler);

// Calls the host's handler on the calling thread and returns when it does.
// Without a handler the caption and the text go to standard error as UTF-8,
// one line "caption: text".
void ShowNotice(const std::u16string& text, const std::u16string& caption);

}  // namespace HST
