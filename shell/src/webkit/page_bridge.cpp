#include "page_bridge.hpp"

#include <exception>
#include <random>

#include "bridge_script.hpp"
#include "main_queue.hpp"
#include "scheme.hpp"
#include "shell/permissions.hpp"

namespace shell::webkit {

namespace {

std::string random_token() {
  std::random_device device;
  std::string token;
  constexpr char hex[] = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    const auto word = device();
    for (int shift = 0; shift < 32; shift += 4)
      token += hex[(word >> shift) & 0xF];
  }
  return token;
}

// One message's answer. The engine's reply object may be touched on the main thread only, so
// the answer is carried there, and whoever holds the last reference must be there too.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context,
               std::shared_ptr<MainQueue> queue)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(GObjectPtr<JSCContext>::share(context)),
        queue_(std::move(queue)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  ~PendingReply() {
    if (queue_->on_main_thread()) {
      webkit_script_message_reply_unref(reply_);
      return;
    }
    // Only when the loop has ended and the answer could not be handed over: the process is
    // ending, and touching the engine off its thread would be worse than leaving the objects.
    context_.release();
  }

  void answer(const result<std::string>& outcome) const {
    if (!outcome) {
      webkit_script_message_reply_return_error_message(reply_, outcome.error().c_str());
      return;
    }
    auto value =
        GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), outcome->c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

  MainQueue& queue() const { return *queue_; }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  std::shared_ptr<MainQueue> queue_;
};

Responder responder_for(std::shared_ptr<PendingReply> pending) {
  return Responder([pending = std::move(pending)](result<std::string> outcome) mutable {
    auto owned = std::move(pending);
    if (owned->queue().on_main_thread()) {
      owned->answer(outcome);
      return;
    }
    // The job is the only owner from here on, so the reply is let go on the main thread.
    MainQueue& queue = owned->queue();
    queue.post(
        [owned = std::move(owned), outcome = std::move(outcome)] { owned->answer(outcome); });
  });
}

// The message as the bridge script writes it: { token, page, command, args } or
// { token, page, command, bytes }, where page is the address of the document that sent it, as
// it stood when the document began.
struct Message {
  std::string token;
  std::string page;
  std::string command;
  std::variant<json, Bytes> payload;
};

result<Message> parse_message(JSCValue* value) {
  if (!jsc_value_is_string(value))
    return fail("the message is not the bridge's");
  GCharPtr text(jsc_value_to_string(value));
  json parsed = json::parse(text.get(), nullptr, false);
  if (!parsed.is_object() || !parsed.contains("token") || !parsed["token"].is_string() ||
      !parsed.contains("command") || !parsed["command"].is_string()) {
    return fail("the message is not the bridge's");
  }
  Message message{parsed["token"].get<std::string>(), {}, parsed["command"].get<std::string>(), {}};
  if (auto page = parsed.find("page"); page != parsed.end() && page->is_string())
    message.page = page->get<std::string>();
  if (auto bytes = parsed.find("bytes"); bytes != parsed.end() && bytes->is_array()) {
    Bytes raw;
    raw.reserve(bytes->size());
    for (const auto& byte : *bytes)
      raw.push_back(byte.is_number_unsigned() ? static_cast<std::uint8_t>(byte.get<unsigned>())
                                              : 0);
    message.payload = std::move(raw);
  } else if (auto args = parsed.find("args"); args != parsed.end()) {
    message.payload = std::move(*args);
  } else {
    message.payload = json(nullptr);
  }
  return message;
}

}  // namespace

PageBridge::PageBridge(Setup setup, Host host)
    : setup_(std::move(setup)), host_(std::move(host)), token_(random_token()) {
  manager_ = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  std::vector<std::string> scripts{bridge_script(token_)};
  scripts.insert(scripts.end(), setup_.page_scripts.begin(), setup_.page_scripts.end());
  for (const auto& source : scripts) {
    const auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    const auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    WebKitUserScript* script =
        world() ? webkit_user_script_new_for_world(source.c_str(), frames, time, world(), nullptr,
                                                   nullptr)
                : webkit_user_script_new(source.c_str(), frames, time, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager_.get(), script);
    webkit_user_script_unref(script);
  }
  // Connected before the channel exists, so that no message can come unheard.
  const std::string signal = "script-message-with-reply-received::" + std::string(bridge_channel);
  g_signal_connect(manager_.get(), signal.c_str(), G_CALLBACK(&PageBridge::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager_.get(), std::string(bridge_channel).c_str(), world());
}

PageBridge::~PageBridge() {
  g_signal_handlers_disconnect_by_data(manager_.get(), this);
  if (view_)
    g_signal_handlers_disconnect_by_data(view_.get(), this);
}

void PageBridge::attach(WebKitWebView* view) {
  view_ = GObjectPtr<WebKitWebView>::share(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(&PageBridge::on_load_changed), this);
}

void PageBridge::evaluate(const std::string& script) const {
  if (!view_)
    return;
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), world(), nullptr, nullptr,
                                      nullptr, nullptr);
}

gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<PageBridge*>(self)->receive(message, reply);
  return TRUE;
}

void PageBridge::receive(JSCValue* value, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value), host_.queue);
  Responder responder = responder_for(std::move(pending));
  auto message = parse_message(value);
  if (!message) {
    responder.reject(std::move(message.error()));
    return;
  }
  if (message->token != token_) {
    // Not the top frame's bridge: a frame of the page holds none of the page's grants.
    responder.reject(not_allowed(message->command));
    return;
  }
  // Local only when the committed page is, and the message comes from a document of it: a page
  // that a process swap replaced may still have messages on their way.
  const bool local = committed_ == PageKind::local && is_asset_url(message->page);
  Caller caller{setup_.view, setup_.window, local ? PageKind::local : PageKind::remote};
  // Copies share one answer. An exception must not reach the engine, whose callback this is:
  // it would end the process; the call is rejected with its text instead.
  Responder on_throw = responder;
  try {
    host_.handle(Invoke{std::move(message->command), std::move(message->payload), std::move(caller),
                        std::move(responder)});
  } catch (const std::exception& error) {
    on_throw.reject(error.what());
  } catch (...) {
    on_throw.reject("an unknown exception");
  }
}

void PageBridge::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED)
    return;
  auto* self = static_cast<PageBridge*>(data);
  // The view's address can turn to a navigation's target before the page that sends the
  // messages is replaced: only a committed page says who is calling.
  const char* uri = webkit_web_view_get_uri(view);
  self->committed_ = uri && is_asset_url(uri) ? PageKind::local : PageKind::remote;
  self->host_.document_replaced();
}

}  // namespace shell::webkit
