// The exception a content load answers with: it names the asset and the reason.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace quodra {

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    static std::exception_ptr Make(const std::string& message) {
        return std::make_exception_ptr(ContentError(message));
    }
};

// The message of an exception handed to a content callback; empty for none.
inline std::string ExceptionMessage(const std::exception_ptr& exception) {
    if (!exception) return {};
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace quodra
