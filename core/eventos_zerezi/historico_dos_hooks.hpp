#pragma once
// The latest runs of each hook in this session, newest first, so the
// person sees why a hook did not do its work where the hook is shown.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"

namespace zerezi {

struct ExecucaoDeHook {
  std::int64_t quandoMs = 0; // when it ended, ms since the epoch
  std::string evento;        // the event kind's name
  bool ok = false;
  // Waiting for the person's answer to its permission: it runs once given.
  bool aguardando = false;
  std::string erro; // the failure, in the person's words
  bool operator==(const ExecucaoDeHook&) const = default;
};

class HistoricoDosHooks : public base::Ouvivel {
public:
  static constexpr std::size_t kPorHook = 10;

  static HistoricoDosHooks& instance();

  // Keeps the newest kPorHook of the hook and tells the listeners.
  void registrar(const std::string& id, ExecucaoDeHook execucao);
  std::vector<ExecucaoDeHook> de(const std::string& id) const;
  void esquecer();

private:
  std::map<std::string, std::vector<ExecucaoDeHook>> porHook_;
};

} // namespace zerezi
