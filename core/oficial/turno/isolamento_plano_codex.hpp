#pragma once
// codex in a plan turn runs under a configuration made for that turn alone:
// a private session folder with a copy of the person's sign-in (never its
// refresh token), an environment of a few system variables, the native
// executable in the audited version, and a permission profile that denies it
// the project folder and the network.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/oficial/processo/invocacao_runtime.hpp"

namespace zerezi::runtime_oficial {

// The version the project installs (scripts/install-clis.sh) and whose plan
// isolation was checked; any other is refused.
inline constexpr const char* kVersaoCodexPlanoAuditada = "codex-cli 0.177.3";
inline constexpr const char* kPacoteCodexPlanoAuditado = "0.177.3";

struct SaidaDoPlano {
  int codigo = 0;
  std::string saida;
  std::string erros;
  int pid = 0;
};

// A host check: the program started directly with exactly `ambiente`, stdin
// closed at once, 12 s to end (then TERM, 2 s, KILL, 2 s); a time-out raises.
base::Tarefa<SaidaDoPlano> rodarVerificacaoDoPlano(std::string programa, std::vector<std::string> argumentos,
                                                   Ambiente ambiente, std::string pasta);
// A new private temporary folder "<prefix>XXXXXX"; raises when it cannot be made.
std::string pastaTemporariaDoPlano(const char* prefixo);
// Whether any folder from `pasta` up to the root holds `relativo`.
bool ancestralTem(const std::string& pasta, const std::string& relativo);

class IsolamentoPlanoCodex {
public:
  // Raises RecusaDoPlano; a refusal leaves no folder behind.
  static base::Tarefa<IsolamentoPlanoCodex> abrir();
  static std::vector<std::string> configuracoesDeSistema();

  IsolamentoPlanoCodex() = default;
  IsolamentoPlanoCodex(IsolamentoPlanoCodex&& o) noexcept;
  IsolamentoPlanoCodex& operator=(IsolamentoPlanoCodex&& o) noexcept;
  ~IsolamentoPlanoCodex();

  const std::string& pasta() const { return pasta_; }
  std::string trabalho() const { return pasta_ + "/trabalho"; }
  const Ambiente& ambiente() const { return ambiente_; }
  // Deletes the session folder, the sign-in copy with it.
  void fechar();

private:
  std::string pasta_;
  Ambiente ambiente_;
};

// The copy written to the session: "chatgpt" mode, an empty refresh token.
nlohmann::ordered_json autenticacaoPlanoCodex(const nlohmann::json& fonte);
bool versaoCodexPlanoAuditada(const std::string& texto);
// The native executable behind the installed command (its real path).
std::string resolverBinarioCodex(const std::string& programa);
std::vector<std::string> configuracaoEscopoPlanoCodex(const std::string& executavel, const std::string& projeto);

struct ExecucaoCodexPlano {
  std::string binario;
  std::string projeto;
  std::string trabalho;
  Ambiente ambiente;

  static base::Tarefa<ExecucaoCodexPlano> preparar(Ambiente ambiente, std::string trabalho, std::string programa,
                                                   std::string projeto);
  base::Tarefa<SaidaDoPlano> rodar() const;
  // Replaces the read-only sandbox with the plan's permission profile.
  std::vector<std::string> argumentos(std::vector<std::string> lista) const;
};

} // namespace zerezi::runtime_oficial
