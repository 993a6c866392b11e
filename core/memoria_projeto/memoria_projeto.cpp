#include "core/memoria_projeto/memoria_projeto.hpp"

#include <stdexcept>

namespace zerezi {

namespace {
[[noreturn]] void aindaNao() { throw ErroDaMemoriaProjeto("project_memory_unavailable"); }
} // namespace

std::int64_t agoraDaMemoria() { return 0; }
void definirRelogioDaMemoria(std::function<std::int64_t()>) {}
std::string instanteLocalDaMemoria(std::int64_t) { return {}; }
std::string dataLocalDaMemoria(std::int64_t) { return {}; }

PropostaMemoriaProjeto::PropostaMemoriaProjeto(const std::optional<std::string>&, std::string conta, std::string texto,
                                               std::string projeto)
    : texto_(std::move(texto)), projeto_(std::move(projeto)), conta_(std::move(conta)) {}

std::string PropostaMemoriaProjeto::_diff(const std::optional<std::string>&, const std::string&) { return {}; }

MemoriaProjeto::MemoriaProjeto(std::string conta, Projeto projeto, ClienteSftp* sftp, std::function<bool()> valida,
                               Projetos* projetos)
    : conta_(std::move(conta)), projeto_(std::move(projeto)), sftp_(sftp), valida_(std::move(valida)),
      projetos_(projetos) {}

Projetos& MemoriaProjeto::projetos() const { return projetos_ ? *projetos_ : Projetos::instance(); }

base::Tarefa<EstadoMemoriaProjeto> MemoriaProjeto::carregar() { aindaNao(); co_return {}; }
std::string MemoriaProjeto::hashDoTexto(const std::optional<std::string>&) { return {}; }
base::Tarefa<PropostaMemoriaProjeto> MemoriaProjeto::proporAtualizacao(std::string) {
  aindaNao();
  co_return PropostaMemoriaProjeto(std::nullopt, {}, {}, {});
}
base::Tarefa<void> MemoriaProjeto::aplicar(PropostaMemoriaProjeto) { aindaNao(); co_return; }
void MemoriaProjeto::_validar(bool) { aindaNao(); }
std::string MemoriaProjeto::_alvo(const std::string&) const { aindaNao(); }
base::Tarefa<void> MemoriaProjeto::_guardar(std::string) { aindaNao(); co_return; }
base::Tarefa<std::optional<std::string>> MemoriaProjeto::_ler(std::string) { aindaNao(); co_return std::nullopt; }
base::Tarefa<void> MemoriaProjeto::_gravar(std::string, std::string, std::optional<std::string>) { aindaNao(); co_return; }
base::Tarefa<void> MemoriaProjeto::_backup(std::string, std::optional<std::string>) { aindaNao(); co_return; }
base::Tarefa<void> MemoriaProjeto::_serial(std::function<base::Tarefa<void>()>) { aindaNao(); co_return; }
base::Tarefa<std::vector<std::string>> MemoriaProjeto::_diariosRecentes() { aindaNao(); co_return {}; }
std::optional<std::int64_t> MemoriaProjeto::_ultimaData(const std::optional<std::string>&,
                                                        const std::vector<DocumentoMemoriaProjeto>&) {
  return std::nullopt;
}
bool MemoriaProjeto::_ausente(std::exception_ptr) { return false; }
std::string MemoriaProjeto::_modelo(const std::string&) { return {}; }

} // namespace zerezi
