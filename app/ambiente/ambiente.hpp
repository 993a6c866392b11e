#pragma once
// Which common developer tools exist where the model's commands run (this
// computer or an SSH server), remembered for a while per place, and the short
// note about it for the system prompt.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ambiente/ferramenta_do_sistema.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

struct Achado {
  FerramentaDoSistema ferramenta;
  // First line of the version output; empty when missing or failed.
  std::string versao;

  bool instalado() const { return !versao.empty(); }
};

// Runs one shell line on a server and gives its standard output; throws when
// it cannot. Stands for the open SSH client of the place, which the caller
// adapts, so the probe needs nothing of the SSH layer itself.
using ExecutarRemoto =
    std::function<base::Tarefa<std::string>(std::string linha, std::chrono::milliseconds limite)>;

struct OpcoesDeSondagem {
  // Empty for this computer.
  ExecutarRemoto cliente;
  // "local", or "<user>@<host>:<port>" for a server.
  std::string onde = "local";
};

class Ambiente {
public:
  struct Ajustes {
    // Milliseconds on a monotonic clock; empty: GLib's.
    std::function<std::int64_t()> relogio;
    std::chrono::milliseconds limiteLocal{6000};
    std::chrono::milliseconds limiteRemoto{20000};
  };

  static Ambiente& instance();

  Ambiente();
  explicit Ambiente(Ajustes ajustes);
  ~Ambiente();
  Ambiente(const Ambiente&) = delete;
  Ambiente& operator=(const Ambiente&) = delete;

  // The findings of a place, one per tool in tool order; never throws. A
  // probe goes on after its callers stopped waiting and still stores them.
  base::Tarefa<std::vector<Achado>> sondar(OpcoesDeSondagem opcoes = {});

  // The environment note; an empty host means this computer.
  std::string paraOModelo(std::string_view host, const std::string& onde) const;

  // Forgets the local findings, so the next probe runs again.
  void esquecer();

  std::optional<std::vector<Achado>> jaSabido() const;

private:
  struct Sondagem;

  base::Tarefa<void> conduzir(std::string onde, ExecutarRemoto cliente, std::shared_ptr<Sondagem> sondagem);
  std::int64_t agora() const;

  Ajustes ajustes_;
  std::map<std::string, std::vector<Achado>, std::less<>> achados_;
  std::map<std::string, std::int64_t, std::less<>> quando_;
  std::map<std::string, std::shared_ptr<Sondagem>, std::less<>> emAndamento_;
  // Last: running probes are destroyed before the maps they write.
  base::EscopoDeTarefas escopo_;
};

// The name of the command that the shell reported as not found in a failed
// command's output, if it says so.
std::optional<std::string> ferramentaAusenteEm(std::string_view comando, std::string_view saida);

} // namespace zerezi
