/*
 * Puts the shell together, builds the application context on its own thread and gives both to the
 * event loop. A failure on the way ends in fail_start, which prints one line and exits.
 */
#include "lib/run.hpp"

#include <cstdlib>
#include <iostream>

#include "config/app_context.hpp"
#include "lib/context_thread.hpp"
#include "lib/dispatch.hpp"
#include "lib/setup.hpp"
#include "shell/builder.hpp"
#include "shell/opener.hpp"
#include "shell/updater.hpp"

namespace corvane::lib {

namespace {

[[noreturn]] void fail_start(const std::string& message) {
  std::cerr << message << std::endl;
  std::exit(101);
}

}  // namespace

shell::Builder assemble() {
  shell::Builder builder;
  builder.plugin(shell::updater_plugin());
  builder.setup(&setup_app);
  builder.plugin(shell::opener_plugin());
  builder.invoke_handler(&dispatch_command);
  return builder;
}

void run_with(shell::Builder builder, const std::function<void(shell::Context&)>& adjust) {
  auto context = build_on_thread(&config::build_app_context, context_stack_size);
  if (!context)
    fail_start(context.error());
  // run() passes an empty function here, and calling that would throw std::bad_function_call.
  if (adjust)
    adjust(*context);

  // Whatever run() returns is taken as a start-up error, so control that gets past this line exits
  // with 101.
  std::string error = std::move(builder).run(std::move(*context));
  fail_start("failed to run the application: " + error);
}

void run() {
  run_with(assemble(), {});
}

}  // namespace corvane::lib
