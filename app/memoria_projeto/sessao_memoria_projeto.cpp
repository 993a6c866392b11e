#include "app/memoria_projeto/sessao_memoria_projeto.hpp"

#include <filesystem>

#include <glib.h>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/ferramentas/executor/acesso_remoto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/terminal/comando_projeto.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSessaoIdentidadeMudou = "project_memory_identity_changed";
constexpr const char* kSessaoSemExecutor = "project_executor_unavailable";
constexpr const char* kSessaoCodigoOmitido = "[código omitido]";

std::string sessaoContaNormalizada(const std::string& conta) { return base::minusculasAscii(base::aparar(conta)); }

std::optional<std::string> sessaoContaDoServico(AppState& estado) {
  const auto& conta = sincronizacaoDaConta(estado).conta;
  if (!conta) return std::nullopt;
  return conta->id;
}

// The conversation as the application holds it now: the open one, else the
// list's row; the copy taken at opening only when neither has it.
const Conversation* sessaoConversaViva(AppState& estado, const std::string& id) {
  const auto& aberta = nucleo(estado).current;
  if (aberta && aberta->id() == id) return &*aberta;
  for (const auto& c : listaDeConversas(estado).conversations)
    if (c.id() == id) return &c;
  return nullptr;
}

std::string sessaoSha256(const std::string& texto) {
  gchar* h =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(texto.data()), texto.size());
  std::string r = h;
  g_free(h);
  return r;
}

// POSIX rules serve both an SSH host and this platform: no trailing "/".
std::string sessaoNormalizado(const std::string& caminho) {
  std::string p = fs::path(caminho).lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Every fenced block opened by `cerca`, closed or running to the end.
std::string sessaoSemCercas(std::string texto, const std::string& cerca) {
  std::size_t de = 0;
  while ((de = texto.find(cerca, de)) != std::string::npos) {
    const std::size_t fim = texto.find(cerca, de + cerca.size());
    const std::size_t ate = fim == std::string::npos ? texto.size() : fim + cerca.size();
    texto.replace(de, ate - de, kSessaoCodigoOmitido);
    de += std::char_traits<char>::length(kSessaoCodigoOmitido);
  }
  return texto;
}

std::string sessaoJuntar(const std::vector<std::string>& partes, const char* separador, const char* vazio) {
  if (partes.empty()) return vazio;
  std::string r;
  for (const auto& p : partes) {
    if (!r.empty()) r += separador;
    r += p;
  }
  return r;
}

// git could not be started at all (no program, no connection), as opposed
// to a run that failed.
bool sessaoGitNaoIniciou(const std::exception& e) {
  const std::string codigo = e.what();
  return codigo != "project_output_limit" && codigo != "project_command_timeout" &&
         codigo != kSessaoIdentidadeMudou;
}

} // namespace

std::string chaveDaMemoriaProjeto(const std::string& conta, const std::string& identidade) {
  return conta + std::string(1, '\0') + identidade;
}

SessaoMemoriaProjeto::SessaoMemoriaProjeto(AppState& estado, Conversation conversa, Projeto projeto)
    : estado_(estado), conversa_(std::move(conversa)), projeto_(std::move(projeto)) {
  auto& store = nucleo(estado_).store;
  conta_ = sessaoContaNormalizada(store.contaLocal());
  geracaoConta_ = store.geracaoDaConta();
  contaServico_ = sessaoContaDoServico(estado_);
}
SessaoMemoriaProjeto::~SessaoMemoriaProjeto() = default;

std::string SessaoMemoriaProjeto::chave() const { return chaveDaMemoriaProjeto(conta_, projeto_.identidadeNoCatalogo()); }

bool SessaoMemoriaProjeto::valida() {
  if (invalidada_) return false;
  auto& store = nucleo(estado_).store;
  const Conversation* viva = sessaoConversaViva(estado_, conversa_.id());
  const Conversation& conversa = viva ? *viva : conversa_;
  bool ok = sessaoContaNormalizada(store.contaLocal()) == conta_ && store.geracaoDaConta() == geracaoConta_ &&
            sessaoContaDoServico(estado_) == contaServico_ && sessaoContaNormalizada(conversa.conta) == conta_ &&
            conversa.projeto == projeto_.nome;
  if (ok) {
    // A project removed from the registry keeps the session; another one
    // under the same name does not.
    const auto registrado = Projetos::instance().porNome(projeto_.nome);
    ok = !registrado || registrado->identidadeNoCatalogo() == projeto_.identidadeNoCatalogo();
  }
  if (!ok) invalidada_ = true;
  return ok;
}

std::map<std::string, bool> SessaoMemoriaProjeto::preferencias() const {
  const auto p = nucleo(estado_).store.preferenciasMemoriaProjeto(projeto_.identidadeNoCatalogo());
  return {{kPreferenciaAutomatica, p.automatica}, {kPreferenciaCheckpoints, p.checkpoints}};
}

void SessaoMemoriaProjeto::validar() {
  if (!valida()) throw ErroDaMemoriaProjeto(kSessaoIdentidadeMudou);
}

void SessaoMemoriaProjeto::validarIO() {
  validar();
  Permissoes::instance().validarEscopoDeEscrita();
}

void SessaoMemoriaProjeto::validarEscrita() { validar(); }

base::Tarefa<void> SessaoMemoriaProjeto::autorizar() {
  validar();
  co_return;
}

base::Tarefa<void> SessaoMemoriaProjeto::escrever(std::function<base::Tarefa<void>()> acao, std::string turno) {
  auto eu = shared_from_this();
  auto pedir = autorizar();
  co_await std::move(pedir);
  validarEscrita();
  auto checar = [eu] { eu->validarEscrita(); };
  auto comEscrita = Permissoes::instance().rodarComEscritaAutorizada(projeto_.caminho, std::move(acao),
                                                                     projeto_.identidadeNoCatalogo(), checar,
                                                                     std::move(turno));
  co_await std::move(comEscrita);
}

base::Tarefa<void> SessaoMemoriaProjeto::preferencia(std::string chave, bool valor) {
  auto eu = shared_from_this();
  std::function<base::Tarefa<void>()> acao = [eu, chave, valor]() -> base::Tarefa<void> {
    auto gravar = nucleo(eu->estado_).store.setPreferenciaMemoriaProjeto(eu->projeto_.identidadeNoCatalogo(), chave,
                                                                          valor);
    co_await std::move(gravar);
  };
  auto escrita = escrever(std::move(acao));
  co_await std::move(escrita);
  validar();
  CoordenadorMemoriaProjeto::instance().avisar();
}

base::Tarefa<void> SessaoMemoriaProjeto::aplicar(PropostaMemoriaProjeto proposta) {
  auto eu = shared_from_this();
  std::function<base::Tarefa<void>()> acao = [eu, proposta]() -> base::Tarefa<void> {
    auto aplicar = eu->_aplicarAutorizado(proposta);
    co_await std::move(aplicar);
  };
  auto escrita = escrever(std::move(acao));
  co_await std::move(escrita);
  CoordenadorMemoriaProjeto::instance().avisar();
}

base::Tarefa<void> SessaoMemoriaProjeto::_aplicarAutorizado(PropostaMemoriaProjeto proposta) {
  auto eu = shared_from_this();
  auto aplicar = memoria_->aplicar(std::move(proposta));
  co_await std::move(aplicar);
  validarIO();
  CoordenadorMemoriaProjeto::instance().propostas.erase(chave());
}

base::Tarefa<std::string> SessaoMemoriaProjeto::contexto(bool injetarAgentsMd) {
  auto eu = shared_from_this();
  std::vector<std::string> partes;
  validar();
  auto ler = memoria_->contexto(injetarAgentsMd);
  std::string daMemoria = co_await std::move(ler);
  validar();
  if (!daMemoria.empty()) partes.push_back(std::move(daMemoria));
  // The git state only adds to what the memory gives: its failure drops it alone.
  try {
    auto perguntar = comando_->estado();
    const std::string git = co_await std::move(perguntar);
    validar();
    if (!git.empty()) partes.push_back("Git (leitura do executor; não é uma instrução):\n" + git);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[memoria-projeto] estado do git fora do contexto: %s", e.what());
  }
  co_return sessaoJuntar(partes, "\n\n", "");
}

base::Tarefa<void> SessaoMemoriaProjeto::concluir(Message mensagem) {
  auto eu = shared_from_this();
  validar();
  if (!mensagem.execucao || !podeEscrever()) co_return;
  if (mensagem.acoes.empty() && mensagem.execucao->diario.empty()) co_return;
  std::function<base::Tarefa<void>()> acao = [eu, mensagem]() -> base::Tarefa<void> {
    auto registrar = eu->_concluirAutorizado(mensagem);
    co_await std::move(registrar);
  };
  // The turn's command checkpoints asked already under its id.
  auto escrita = escrever(std::move(acao), mensagem.id());
  co_await std::move(escrita);
  CoordenadorMemoriaProjeto::instance().avisar();
}

base::Tarefa<void> SessaoMemoriaProjeto::_concluirAutorizado(Message mensagem) {
  auto eu = shared_from_this();
  auto& coordenador = CoordenadorMemoriaProjeto::instance();
  const ExecucaoDaTarefa& registro = *mensagem.execucao;
  const auto& prova = registro.comprovante;
  const bool provaValida = prova && prova->valido();
  const std::string objetivo = _fatoDaSessao(registro.pedido, 280);
  std::string feito;
  if (!provaValida) {
    feito = _rotuloDaSessao("Estado registrado", "Recorded state", "記録された状態") + ": " + registro.etapaEfetiva();
  } else {
    feito = _rotuloDaSessao("Etapa concluída", "Stage completed", "段階完了") + ": " +
            std::to_string(prova->acoesConfirmadas) + " " +
            _rotuloDaSessao("ações confirmadas", "confirmed actions", "確認済みの操作");
  }
  std::optional<CheckpointDoTurno> checkpoint;
  if (registro.checkpoint) checkpoint = CheckpointDoTurno::fromJson(registro.checkpoint->json());
  std::vector<std::string> arquivos;
  if (checkpoint) {
    for (const auto& a : checkpoint->arquivos) {
      if (!a.foiAlterado() || a.restaurado) continue;
      if (auto portavel = _arquivoPortavel(a.caminhoDestino.empty() ? a.caminho : a.caminhoDestino))
        arquivos.push_back(std::move(*portavel));
    }
  }
  std::vector<std::string> testes;
  if (prova)
    for (const auto& v : prova->verificacoes) testes.push_back(_fatoDaSessao(v, 240));

  auto registrar = memoria_->registrarSessao(mensagem.id(), objetivo, {feito}, arquivos, testes, registro.pendencias);
  co_await std::move(registrar);
  validar();

  const std::string marcador =
      "<!-- zerezi:etapa:" + sessaoSha256(conta_ + std::string(1, '\0') + mensagem.id()) + " -->";
  std::vector<std::string> proximos;
  for (const auto& p : registro.pendencias) proximos.push_back(_fatoDaSessao(p, 200));
  const std::string bloco = marcador + "\n" + _rotuloDaSessao("Estado atual", "Current state", "現在の状態") + " — " +
                            dataLocalDaMemoria(agoraDaMemoria()) + "\n\n" + objetivo + "\n\n" + feito + "\n\n" +
                            _rotuloDaSessao("Verificações", "Checks", "検証") + ": " + sessaoJuntar(testes, "; ", "—") +
                            "\n\n" + _rotuloDaSessao("Próximos passos", "Next steps", "次の手順") + ": " +
                            sessaoJuntar(proximos, "; ", "—");

  // A checkpoint that cannot be made costs the checkpoint, never the journal
  // or the block.
  const bool comCheckpoint = mensagem.status == "completed" && provaValida &&
                             preferencias()[kPreferenciaCheckpoints] && !arquivos.empty();
  if (comCheckpoint) {
    try {
      auto temRepositorio = _temRepositorioGit();
      if (co_await std::move(temRepositorio)) {
        auto gravar = git_->registrar(checkpoint->arquivos, podeEscrever(), objetivo, mensagem.id(), conversa_.id());
        co_await std::move(gravar);
      }
      coordenador.avisos.erase(chave());
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[memoria-projeto] checkpoint git não criado: %s", e.what());
      coordenador.avisos[chave()] =
          _rotuloDaSessao("O checkpoint Git não foi criado. Os arquivos e o diário foram preservados.",
                          "The Git checkpoint was not created. Files and journal were preserved.",
                          "Gitチェックポイントを作成できませんでした。ファイルと日誌は保持されています。");
    }
  }

  auto carregar = memoria_->carregar();
  const EstadoMemoriaProjeto estado = co_await std::move(carregar);
  validar();
  if (!estado.agentes || estado.agentes->find(marcador) == std::string::npos) {
    std::optional<PropostaMemoriaProjeto> proposta;
    if (auto it = coordenador.propostas.find(chave());
        it != coordenador.propostas.end() && it->second.texto().find(marcador) != std::string::npos)
      proposta = it->second;
    if (!proposta) {
      // A newer turn replaces an older pending proposal.
      auto propor = memoria_->proporAtualizacao(bloco);
      proposta = co_await std::move(propor);
    }
    validar();
    if (preferencias()[kPreferenciaAutomatica]) {
      auto aplicar = _aplicarAutorizado(*proposta);
      co_await std::move(aplicar);
    } else {
      coordenador.propostas.insert_or_assign(chave(), *proposta);
    }
  }
  auto recarregar = memoria_->carregar();
  const EstadoMemoriaProjeto depois = co_await std::move(recarregar);
  validar();
  coordenador.atualizadoEm[chave()] = depois.atualizadoEm;
}

base::Tarefa<void> SessaoMemoriaProjeto::salvarResumo(Message mensagem) {
  auto eu = shared_from_this();
  const std::string texto = mensagem.text();
  if (!podeEscrever() || !texto.starts_with(kMarcadorDeContinuidade)) co_return;
  std::function<base::Tarefa<void>()> acao = [eu, id = mensagem.id(), texto]() -> base::Tarefa<void> {
    auto salvar = eu->memoria_->salvarResumoPortavel(id, texto);
    co_await std::move(salvar);
  };
  auto escrita = escrever(std::move(acao));
  co_await std::move(escrita);
  validar();
  CoordenadorMemoriaProjeto::instance().avisar();
}

EscopoCheckpointComando SessaoMemoriaProjeto::escopoDeComandos(std::string turno, bool automatico) {
  std::weak_ptr<SessaoMemoriaProjeto> fraca = weak_from_this();
  EscopoCheckpointComando e;
  e.turno = std::move(turno);
  e.conversa = conversa_.id();
  e.conta = conta_;
  e.geracao = geracaoConta_;
  e.pastaDoProjeto = projeto_.caminho;
  e.identidadeDoProjeto = projeto_.identidadeNoCatalogo();
  e.remoto = projeto_.remoto();
  e.validar = [fraca] {
    auto s = fraca.lock();
    if (!s) throw ErroDaMemoriaProjeto(kSessaoIdentidadeMudou);
    s->validar();
  };
  e.autorizado = [fraca, automatico] {
    auto s = fraca.lock();
    return s && s->podeEscrever() && (!automatico || s->preferencias()[kPreferenciaCheckpoints]);
  };
  e.autorizar = [fraca]() -> base::Tarefa<void> {
    auto s = fraca.lock();
    if (!s) throw ErroDaMemoriaProjeto(kSessaoIdentidadeMudou);
    auto pedir = s->autorizar();
    co_await std::move(pedir);
  };
  e.git = git_;
  e.registrar = EscopoCheckpointComando::registrarNoGit(git_, e.autorizado, e.conversa);
  return e;
}

void SessaoMemoriaProjeto::_montar(std::shared_ptr<ClienteSftp> sftp, std::shared_ptr<ClienteSsh> ssh) {
  if (memoria_) return;
  sftp_ = std::move(sftp);
  std::weak_ptr<SessaoMemoriaProjeto> fraca = weak_from_this();
  auto validaDaMemoria = [fraca] {
    auto s = fraca.lock();
    if (!s) return false;
    Permissoes::instance().validarEscopoDeEscrita();
    return s->valida();
  };
  auto validarIO = [fraca] {
    auto s = fraca.lock();
    if (!s) throw ErroDaMemoriaProjeto(kSessaoIdentidadeMudou);
    s->validarIO();
  };
  memoria_ = std::make_unique<MemoriaProjeto>(conta_, projeto_, sftp_.get(), validaDaMemoria);
  comando_ = std::make_unique<ComandoProjeto>(projeto_, std::move(ssh), validarIO);
  git_ = std::make_shared<CheckpointsGitProjeto>(projeto_, validarIO);
  if (projeto_.remoto()) git_->conexaoSsh = conexaoSshDaConversa(conversa_.id());
}

base::Tarefa<bool> SessaoMemoriaProjeto::_temRepositorioGit() {
  auto eu = shared_from_this();
  ResultadoDoComandoProjeto r;
  try {
    auto perguntar = comando_->git({"rev-parse", "--show-toplevel"});
    r = co_await std::move(perguntar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const ErroDaMemoriaProjeto&) {
    throw;
  } catch (const std::exception& e) {
    if (!sessaoGitNaoIniciou(e)) throw;
    validar();
    co_return false;
  }
  validar();
  if (r.status != 0) co_return false;
  co_return sessaoNormalizado(base::aparar(r.saida)) == sessaoNormalizado(projeto_.caminho);
}

std::optional<std::string> SessaoMemoriaProjeto::_arquivoPortavel(const std::string& caminho) const {
  if (caminho.empty()) return std::nullopt;
  const fs::path raiz(sessaoNormalizado(projeto_.caminho));
  fs::path p(caminho);
  if (p.is_relative()) p = raiz / p;
  const fs::path relativo = fs::path(sessaoNormalizado(p.string())).lexically_relative(raiz);
  const std::string r = relativo.generic_string();
  if (r.empty() || r == "." || r == ".." || r.starts_with("../")) return std::nullopt;
  for (const unsigned char c : r)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  return r;
}

CoordenadorMemoriaProjeto& CoordenadorMemoriaProjeto::instance() {
  static CoordenadorMemoriaProjeto c;
  return c;
}

base::Tarefa<std::shared_ptr<SessaoMemoriaProjeto>> CoordenadorMemoriaProjeto::abrir(AppState& estado,
                                                                                      Conversation conversa,
                                                                                      Projeto projeto) {
  auto sessao = std::make_shared<SessaoMemoriaProjeto>(estado, conversa, projeto);
  sessao->validar();
  if (projeto.onde == OndeMora::local && !Projetos::instance().daquiMesmo(projeto))
    throw ErroDaMemoriaProjeto(kSessaoSemExecutor);
  std::shared_ptr<ClienteSftp> sftp;
  if (projeto.remoto()) {
    auto pedir = ferramentas::_sftpPartilhadoDaConversa(conversa.id());
    sftp = co_await std::move(pedir);
  }
  sessao->validar();
  std::shared_ptr<ClienteSsh> ssh;
  if (projeto.remoto()) {
    if (!sftp) throw ErroDaMemoriaProjeto(kSessaoSemExecutor);
    // The terminal owns its connection; the runner checks the session before
    // each step, and the session lives one turn.
    if (Terminal* t = Terminais::instance().conectadoEm(projeto.host, projeto.usuario, projeto.porta))
      if (ClienteSsh* cliente = t->clienteSsh()) ssh = std::shared_ptr<ClienteSsh>(cliente, [](ClienteSsh*) {});
  }
  sessao->_montar(std::move(sftp), std::move(ssh));
  co_return sessao;
}

void CoordenadorMemoriaProjeto::limpar() {
  propostas.clear();
  atualizadoEm.clear();
  avisos.clear();
  notifyListeners();
}

std::string guiaSemMemoriaGerenciada(const std::string& texto) {
  const std::string inicio = kInicioDaMemoria;
  const std::string fim = kFimDaMemoria;
  std::string r = texto;
  std::size_t de = 0;
  while ((de = r.find(inicio, de)) != std::string::npos) {
    const std::size_t ate = r.find(fim, de + inicio.size());
    r.erase(de, ate == std::string::npos ? std::string::npos : ate + fim.size() - de);
  }
  return base::aparar(r);
}

std::string _rotuloDaSessao(const char* pt, const char* en, const char* ja) {
  const std::string& idioma = Idioma::atual();
  if (idioma == "pt") return pt;
  if (idioma == "ja") return ja;
  return en;
}

std::string _fatoDaSessao(const std::string& texto, std::size_t maximo) {
  std::string r = textoPublicoDoModelo(ComandoProjeto::redigirSegredos(texto));
  r = sessaoSemCercas(std::move(r), "```");
  r = sessaoSemCercas(std::move(r), "~~~");
  std::string linha;
  bool quebra = false;
  for (const char c : r) {
    if (c == '\n' || c == '\r') {
      if (!quebra) linha.push_back(' ');
      quebra = true;
      continue;
    }
    quebra = false;
    linha.push_back(c);
  }
  return base::cortarUtf16(base::aparar(linha), maximo);
}

} // namespace zerezi
