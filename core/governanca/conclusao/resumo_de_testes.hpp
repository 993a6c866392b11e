#pragma once
// Short summaries of test-runner outputs, put ahead of what a validation
// gives the model: the runner, the counts and the failing tests with the file
// and line where each failed. Pure functions of their texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi::resumo_de_testes {

struct ResumoDeTestes {
  // "cargo test", "go test", "pytest", "phpunit", "jest", "vitest" or
  // "flutter/dart test".
  std::string executor;
  // A count the output does not give stays empty and is left out.
  std::optional<std::int64_t> passaram;
  std::optional<std::int64_t> falharam;
  std::optional<std::int64_t> pulados;
  // Failing tests, each maybe followed by " (<file>:<line>)", no repeats.
  std::vector<std::string> falhas;

  // "[Resumo dos testes — <runner>: <command>] 3 passaram, …" and the first
  // 30 failures.
  std::string bloco(const std::optional<std::string>& comando = std::nullopt) const;
};

// The summary of one output, or nothing when no runner is recognised.
std::optional<ResumoDeTestes> resumirSaidaDeTestes(std::string_view saida);

// `saidas` each begin with "$ <command>"; `raiz` is the project's root, cut
// from the locations of the summaries.
std::string saidaComResumoDeTestes(const std::vector<std::string>& saidas, const std::string& raiz);

} // namespace zerezi::resumo_de_testes
