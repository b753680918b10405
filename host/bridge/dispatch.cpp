/*
 * Carries a page message through parsing, admission and the command's handler, then brings the
 * answer back. Failures in the first two steps are answered directly, before any handler runs.
 * From there on, handler and catch block share one responder, which lets a single answer through
 * and posts it to the UI thread.
 */
#include "bridge/dispatch.hpp"

#include <atomic>
#include <memory>

#include "bridge/channel_message.hpp"
#include "bridge/message.hpp"
#include "core/ui_thread.hpp"

namespace tavrin::bridge {

page_reply reply_for(json answer) {
    if (answer.is_binary()) return {page_reply::form::bytes, std::move(answer.get_binary())};
    const std::string text = page_text(std::move(answer));
    return {page_reply::form::json, {text.begin(), text.end()}};
}

void dispatch(std::string_view message, attached_bytes attached, const caller& from, const admission& admit,
              page_answer answer, channel_sender emit) {
    auto parsed = parse_message(message, std::move(attached));
    if (!parsed) return answer(parsed.take_error());

    auto admitted = admit(parsed->command, from);
    if (!admitted) return answer(admitted.take_error());
    const entry* command = *admitted;

    // Commands may answer from any thread; the page hears back on the UI thread, once.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto shared_answer = std::make_shared<page_answer>(std::move(answer));
    responder respond = [answered, shared_answer](result<json> r) {
        // The first answer wins: if a handler responds and then throws, the error is dropped.
        if (answered->exchange(true)) return;
        // Serialised on the answering thread, so only the finished reply crosses over.
        result<page_reply> reply = r.ok() ? result<page_reply>(reply_for(std::move(*r))) : result<page_reply>(r.take_error());
        run_on_ui([shared_answer, reply = std::move(reply)]() mutable { (*shared_answer)(std::move(reply)); });
    };

    try {
        // respond is copied, not moved, because the catch block still needs it.
        command->run(call{parsed->command, std::move(parsed->args), from, respond, std::move(emit)});
    } catch (const std::exception& e) {
        respond(fail(e.what()));
    }
}

}  // namespace tavrin::bridge
