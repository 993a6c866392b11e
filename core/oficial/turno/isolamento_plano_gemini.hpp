#pragma once
// The plan-turn preparation of gemini (a private profile with settings
// written for the turn, its own four read tools only, sign-in and model
// rules, the audited version) and the host check of claude.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/oficial/turno/isolamento_plano_codex.hpp"

namespace zerezi::runtime_oficial {

inline constexpr const char* kVersaoGeminiPlanoAuditada = "0.65.0";
// The version the project installs (scripts/install-clis.sh).
inline constexpr const char* kVersaoClaudePlanoAuditada = "2.1.353 (Claude Code)";

struct ExecutavelPlanoGemini {
  std::string programa;
  std::vector<std::string> argumentosIniciais;
  base::Tarefa<SaidaDoPlano> rodar(std::vector<std::string> argumentos, Ambiente ambiente, std::string pasta) const;
};

class IsolamentoPlanoGemini {
public:
  // Raises RecusaDoPlano; a refusal leaves no folder behind.
  static base::Tarefa<IsolamentoPlanoGemini> abrir(std::string modelo);
  static std::vector<std::string> configuracoesDeSistema() { return {"/etc/gemini-cli"}; }

  IsolamentoPlanoGemini() = default;
  IsolamentoPlanoGemini(IsolamentoPlanoGemini&& o) noexcept;
  IsolamentoPlanoGemini& operator=(IsolamentoPlanoGemini&& o) noexcept;
  ~IsolamentoPlanoGemini();

  const std::string& pasta() const { return pasta_; }
  std::string trabalho() const { return pasta_ + "/trabalho"; }
  std::string perfil() const { return pasta_ + "/perfil"; }
  const Ambiente& ambiente() const { return ambiente_; }
  base::Tarefa<ExecutavelPlanoGemini> prepararExecucao(std::string programa) const;
  void fechar();

private:
  std::string pasta_;
  Ambiente ambiente_;
};

void validarModeloPlanoGemini(const std::string& modelo);
void validarIdentidadePlanoGemini(const std::string& modelo, bool estrito);
nlohmann::ordered_json configuracaoPlanoGemini(const std::string& tipo, const std::string& modelo);
// The access token of the person's sign-in, still valid a minute from now.
std::string autenticacaoPlanoGemini(const nlohmann::json& credenciais, long long agoraMs);
bool versaoGeminiPlanoAuditada(const std::string& texto);

bool versaoClaudePlanoAuditada(const std::string& texto);
// A native x86-64 program in the audited version, or RecusaDoPlano.
base::Tarefa<void> validarHostPlanoClaude(Ambiente ambiente, std::string pasta, std::string programa);

} // namespace zerezi::runtime_oficial
