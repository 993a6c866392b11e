#include "ui/tarefas_longas_page/executor_no_formulario.hpp"

#include "base/texto.hpp"

namespace zerezi {

std::string slugDoExecutor(const std::string& nome) {
  std::string s;
  bool traco = false;
  for (unsigned char c : nome) {
    const unsigned char m = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    if ((m >= 'a' && m <= 'z') || (m >= '0' && m <= '9')) {
      if (traco && !s.empty()) s.push_back('-');
      traco = false;
      s.push_back(static_cast<char>(m));
    } else {
      traco = true;
    }
  }
  return s.empty() ? "executor" : s;
}

ConfiguracaoExecutorExterno configuracaoDoFormulario(const FormularioDoExecutor& f,
                                                     const std::optional<ConfiguracaoExecutorExterno>& atual,
                                                     std::int64_t agoraMs) {
  ConfiguracaoExecutorExterno c;
  c.id = atual ? atual->id : "external." + slugDoExecutor(f.nome) + "." + std::to_string(agoraMs);
  c.name = f.nome;
  c.endpoint = f.endpoint;
  c.networkAllowed = f.redePermitida;
  const std::string referencia =
      atual && !atual->vaultReference.empty() ? atual->vaultReference : "executor_" + c.id;
  // No token and none before: the executor is called without one.
  if (!base::aparar(f.token).empty() || (atual && !atual->vaultReference.empty())) c.vaultReference = referencia;
  return c;
}

} // namespace zerezi
