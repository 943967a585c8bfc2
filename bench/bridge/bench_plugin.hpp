#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "shell/plugin.hpp"

namespace corvane::bench {

// "shell:bench.echo" answers its arguments; "shell:bench.answer" answers `answer`, JSON text
// written beforehand; "shell:bench.report" prints the figures the page measured, removes
// `scratch` and ends the program. Its page script measures once the front-end has loaded and
// settled.
std::unique_ptr<shell::Plugin> bench_plugin(std::filesystem::path scratch, std::string answer);

}  // namespace corvane::bench
