#include "app/memoria_projeto/sessao_memoria_projeto.hpp"

#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/terminal/comando_projeto.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {
[[noreturn]] void aindaNao() { throw ErroDaMemoriaProjeto("project_memory_identity_changed"); }
} // namespace

std::string chaveDaMemoriaProjeto(const std::string& conta, const std::string& identidade) {
  return conta + std::string(1, '\0') + identidade;
}

SessaoMemoriaProjeto::SessaoMemoriaProjeto(AppState& estado, Conversation conversa, Projeto projeto)
    : estado_(estado), conversa_(std::move(conversa)), projeto_(std::move(projeto)) {}
SessaoMemoriaProjeto::~SessaoMemoriaProjeto() = default;

std::string SessaoMemoriaProjeto::chave() const { return chaveDaMemoriaProjeto(conta_, projeto_.identidadeNoCatalogo()); }
bool SessaoMemoriaProjeto::valida() { return false; }
std::map<std::string, bool> SessaoMemoriaProjeto::preferencias() const { return {}; }
void SessaoMemoriaProjeto::validar() { aindaNao(); }
void SessaoMemoriaProjeto::validarIO() { aindaNao(); }
void SessaoMemoriaProjeto::validarEscrita() { aindaNao(); }
base::Tarefa<void> SessaoMemoriaProjeto::autorizar() { aindaNao(); co_return; }
base::Tarefa<void> SessaoMemoriaProjeto::escrever(std::function<base::Tarefa<void>()>) { aindaNao(); co_return; }
base::Tarefa<void> SessaoMemoriaProjeto::preferencia(std::string, bool) { aindaNao(); co_return; }
base::Tarefa<void> SessaoMemoriaProjeto::aplicar(PropostaMemoriaProjeto) { aindaNao(); co_return; }
base::Tarefa<std::string> SessaoMemoriaProjeto::contexto(bool) { co_return std::string(); }
base::Tarefa<void> SessaoMemoriaProjeto::concluir(Message) { co_return; }
base::Tarefa<void> SessaoMemoriaProjeto::salvarResumo(Message) { co_return; }
EscopoCheckpointComando SessaoMemoriaProjeto::escopoDeComandos(std::string, bool) { aindaNao(); }
void SessaoMemoriaProjeto::_montar(ClienteSftp*, std::shared_ptr<ClienteSsh>) {}
base::Tarefa<void> SessaoMemoriaProjeto::_concluirAutorizado(Message) { co_return; }
base::Tarefa<void> SessaoMemoriaProjeto::_aplicarAutorizado(PropostaMemoriaProjeto) { co_return; }
base::Tarefa<bool> SessaoMemoriaProjeto::_temRepositorioGit() { co_return false; }
std::optional<std::string> SessaoMemoriaProjeto::_arquivoPortavel(const std::string&) const { return std::nullopt; }

CoordenadorMemoriaProjeto& CoordenadorMemoriaProjeto::instance() {
  static CoordenadorMemoriaProjeto c;
  return c;
}

base::Tarefa<std::shared_ptr<SessaoMemoriaProjeto>> CoordenadorMemoriaProjeto::abrir(AppState&, Conversation,
                                                                                      Projeto) {
  throw ErroDaMemoriaProjeto("project_executor_unavailable");
  co_return nullptr;
}

void CoordenadorMemoriaProjeto::limpar() {
  propostas.clear();
  atualizadoEm.clear();
  avisos.clear();
  notifyListeners();
}

std::string guiaSemMemoriaGerenciada(const std::string& texto) { return texto; }
std::string _rotuloDaSessao(const char* pt, const char*, const char*) { return pt; }
std::string _fatoDaSessao(const std::string& texto, std::size_t) { return texto; }

} // namespace zerezi
