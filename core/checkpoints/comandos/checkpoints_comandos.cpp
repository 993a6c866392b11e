#include "core/checkpoints/comandos/checkpoints_comandos.hpp"

#include <sys/random.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos_privado.hpp"
#include "core/checkpoints/prazo_do_git.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

namespace fs = std::filesystem;

std::string comandoNormalizado(const std::string& pasta) {
  std::string p = fs::path(base::aparar(pasta)).lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Mixed into the ticket id, which the terminal prints as the end marker's id:
// a command's own output must not be able to print it ahead of time.
std::string comandoSal() {
  char bytes[16];
  std::size_t lidos = 0;
  while (lidos < sizeof bytes) {
    const ssize_t n = getrandom(bytes + lidos, sizeof bytes - lidos, 0);
    if (n <= 0) throw std::runtime_error("getrandom falhou");
    lidos += static_cast<std::size_t>(n);
  }
  return std::string(bytes, sizeof bytes);
}

std::int64_t comandoAgoraMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string contaNormalizada(const std::string& conta) { return base::minusculasAscii(base::aparar(conta)); }

// The git checkpoint of a capture, as the JSON its command record keeps.
base::Tarefa<std::optional<std::string>> comandoRegistrarNoGit(std::shared_ptr<CheckpointsGitProjeto> git,
                                                              CheckpointDoTurno checkpoint, bool confirmado,
                                                              std::string chave, std::string descricao,
                                                              std::string conversa) {
  // The capture is already in the vault and listed without a git point: a
  // failed registration costs the point, not the command's undo.
  std::optional<PontoGitProjeto> ponto;
  try {
    auto registrar = git->registrar(std::move(checkpoint.arquivos), confirmado, std::move(descricao),
                                    std::move(chave), std::move(conversa));
    ponto = co_await std::move(registrar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    LogLocal::instance().registrar("checkpoint_comando_sem_ponto_git", nlohmann::json{{"erro", e.what()}});
  }
  if (!ponto) co_return std::nullopt;
  co_return ponto->toJson().dump();
}

const base::Regex& chaveDeComando() {
  static const base::Regex r(R"(^[A-Za-z0-9_.:-]{1,300}$)");
  return r;
}

} // namespace

std::string EscopoCheckpointComando::chave() const {
  return comandos::sha256(conta + std::string(1, '\0') + identidadeDoProjeto);
}

void EscopoCheckpointComando::conferir() const {
  if (validar) validar();
  if (base::aparar(conta).empty() || !autorizado || !autorizado())
    throw std::runtime_error("command_checkpoint_not_authorized");
}

EscopoCheckpointComando EscopoCheckpointComando::deProjeto(Store& settings, std::string turno, std::string conversa,
                                                           const Projeto& projeto, bool automatico) {
  Store* store = &settings;
  EscopoCheckpointComando e;
  e.turno = std::move(turno);
  e.conversa = std::move(conversa);
  e.conta = contaNormalizada(store->contaLocal());
  e.geracao = store->geracaoDaConta();
  e.pastaDoProjeto = projeto.caminho;
  e.identidadeDoProjeto = projeto.identidadeNoCatalogo();
  const std::string conta = e.conta;
  const std::int64_t geracao = e.geracao;
  const std::string identidade = e.identidadeDoProjeto;
  // A LAN folder has no git runner here; an SSH project runs git on its host.
  e.remoto = projeto.onde == OndeMora::ssh;
  const bool local = projeto.onde == OndeMora::local || e.remoto;
  e.validar = [store, conta, geracao] {
    if (contaNormalizada(store->contaLocal()) != conta || store->geracaoDaConta() != geracao)
      throw std::runtime_error("project_memory_identity_changed");
  };
  e.autorizado = [store, validar = e.validar, automatico, identidade, local] {
    try {
      validar();
    } catch (const std::runtime_error&) {
      return false;
    }
    return local && (!automatico || store->preferenciasMemoriaProjeto(identidade).checkpoints);
  };
  e.autorizar = [validar = e.validar]() -> base::Tarefa<void> {
    validar();
    co_return;
  };
  if (local) {
    e.git = std::make_shared<CheckpointsGitProjeto>(projeto, e.validar);
    if (e.remoto) e.git->conexaoSsh = conexaoSshDaConversa(e.conversa);
    e.registrar = EscopoCheckpointComando::registrarNoGit(e.git, e.autorizado, e.conversa);
  }
  return e;
}

std::function<base::Tarefa<std::optional<std::string>>(CheckpointDoTurno, std::string, std::string)>
EscopoCheckpointComando::registrarNoGit(std::shared_ptr<CheckpointsGitProjeto> git, std::function<bool()> autorizado,
                                        std::string conversa) {
  return [git = std::move(git), autorizado = std::move(autorizado), conversa = std::move(conversa)](
             CheckpointDoTurno checkpoint, std::string chave, std::string descricao) {
    return comandoRegistrarNoGit(git, std::move(checkpoint), autorizado(), std::move(chave), std::move(descricao),
                                 conversa);
  };
}

DesfazerDeComandos desfazerDeComandosEm(Store& store, const std::optional<Projeto>& projeto) {
  if (!projeto || projeto->onde == OndeMora::rede || base::aparar(projeto->caminho).empty())
    return DesfazerDeComandos::nao;
  // A command in a local project runs between two photographs of its files,
  // so its changes undo with the turn, with or without an account or git.
  if (projeto->onde == OndeMora::local) return DesfazerDeComandos::sim;
  if (contaNormalizada(store.contaLocal()).empty()) return DesfazerDeComandos::nao;
  if (!store.preferenciasMemoriaProjeto(projeto->identidadeNoCatalogo()).checkpoints) return DesfazerDeComandos::nao;
  if (SnapshotsProjeto::instance().semDesfazerDeComando(projeto->caminho)) return DesfazerDeComandos::nao;
  return DesfazerDeComandos::incerto;
}

DesfazerDeComandos desfazerDeComandosNoProjetoAtual() {
  auto& projetos = Projetos::instance();
  return desfazerDeComandosEm(projetos.store(), projetos.atual);
}

std::shared_ptr<void> abrirEscopoDeComandosDoTurno(Store& store, std::string turno, std::string conversa,
                                                   const std::optional<Projeto>& projeto) {
  if (turno.empty() || !projeto || projeto->onde == OndeMora::rede || projeto->caminho.empty()) return nullptr;
  try {
    return abrirEscopoDeComandosDoTurno(
        EscopoCheckpointComando::deProjeto(store, std::move(turno), std::move(conversa), *projeto, true));
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<void> abrirEscopoDeComandosDoTurno(EscopoCheckpointComando escopo) {
  const std::string turno = escopo.turno;
  if (turno.empty()) return nullptr;
  try {
    CheckpointsComandos::instance().abrirEscopo(std::move(escopo));
  } catch (const std::exception&) {
    // The turn then runs without command checkpoints.
    return nullptr;
  }
  return std::shared_ptr<void>(new std::string(turno), [](void* p) {
    auto* turnoAberto = static_cast<std::string*>(p);
    CheckpointsComandos::instance().encerrarEscopo(*turnoAberto);
    delete turnoAberto;
  });
}

CheckpointsComandos& CheckpointsComandos::instance() {
  static CheckpointsComandos c;
  return c;
}

Checkpoints& CheckpointsComandos::cofre() const { return cofre_ ? *cofre_ : Checkpoints::instance(); }

std::string CheckpointsComandos::raiz(const EscopoCheckpointComando& escopo, bool criar) {
  escopo.conferir();
  const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (suporte.empty()) throw std::runtime_error("command_checkpoint_not_authorized");
  escopo.conferir();
  const std::string pasta = suporte + "/command-checkpoints/" + escopo.chave();
  if (criar) {
    fs::create_directories(pasta);
    fs::permissions(fs::path(pasta).parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(pasta, fs::perms::owner_all, fs::perm_options::replace);
  }
  escopo.conferir();
  return pasta;
}

void CheckpointsComandos::abrirEscopo(EscopoCheckpointComando escopo) {
  escopo.conferir();
  const std::string turno = escopo.turno;
  escopos_[turno] = std::move(escopo);
}

std::optional<EscopoCheckpointComando> CheckpointsComandos::encerrarEscopo(const std::string& turno) {
  auto it = escopos_.find(turno);
  if (it == escopos_.end()) return std::nullopt;
  auto e = std::move(it->second);
  escopos_.erase(it);
  return e;
}

void CheckpointsComandos::validarEscopo(const std::string& turno) {
  if (auto it = escopos_.find(turno); it != escopos_.end() && it->second.validar) it->second.validar();
  Permissoes::instance().validarEscopoDeEscrita();
}

base::Tarefa<std::optional<TicketCheckpointComando>> CheckpointsComandos::antes(
    std::string comando, std::string turno, std::optional<std::string> pasta,
    std::optional<SnapshotDoProjeto> snapshot) {
  try {
    auto pedir = pedirTicket(std::move(comando), std::move(turno), pasta, std::move(snapshot));
    co_return co_await std::move(pedir);
  } catch (const PrazoDoGitEsgotado&) {
    // A hung git does not hold the command: it runs without an undo.
    if (pasta) SnapshotsProjeto::instance().marcarPrazoEsgotado(*pasta);
  }
  co_return std::nullopt;
}

base::Tarefa<std::optional<TicketCheckpointComando>> CheckpointsComandos::pedirTicket(
    std::string comando, std::string turno, std::optional<std::string> pasta,
    std::optional<SnapshotDoProjeto> snapshot) {
  auto it = escopos_.find(turno);
  if (it == escopos_.end()) co_return std::nullopt;
  const EscopoCheckpointComando escopo = it->second;
  if (escopo.validar) escopo.validar();
  if (!snapshot || snapshot->tipo != "git") co_return std::nullopt;
  if (!escopo.autorizado || !escopo.autorizado()) co_return std::nullopt;
  escopo.conferir();
  if (!pasta || comandoNormalizado(*pasta) != comandoNormalizado(escopo.pastaDoProjeto)) co_return std::nullopt;
  static const base::Regex ref(R"(^refs/zerezi/checkpoints/[A-Za-z0-9_.-]+$)");
  if (!chaveDeComando().testar(comando) || !ref.testar(snapshot->referencia))
    throw std::runtime_error("invalid_command_checkpoint");
  if (escopo.autorizar) {
    auto autorizar = escopo.autorizar();
    co_await std::move(autorizar);
  }
  escopo.conferir();
  if (!escopo.git && !escopo.remoto) throw std::runtime_error("command_checkpoint_not_authorized");
  std::optional<EstadoGitObservado> observado;
  try {
    if (escopo.remoto) {
      auto observar = observarRemoto(escopo);
      observado = co_await std::move(observar);
    } else {
      auto observar = escopo.git->observarEstado();
      observado = co_await std::move(observar);
    }
  } catch (const FalhaDoCheckpointGit& e) {
    // A detached HEAD has no branch to check the command against: the
    // command runs, without a checkpoint, rather than not at all.
    if (std::string(e.what()) != "checkpoint_requires_user_branch") throw;
  }
  if (!observado) {
    LogLocal::instance().registrar("checkpoint_comando_sem_branch", nlohmann::json{{"comando", comando}});
    co_return std::nullopt;
  }
  EstadoGitObservado estado = std::move(*observado);
  std::string baseline;
  if (escopo.remoto) {
    auto verificar = baselineRemota(escopo, snapshot->referencia);
    baseline = co_await std::move(verificar);
  } else {
    auto verificar = comandos::texto(escopo.pastaDoProjeto,
                                     {"rev-parse", "--verify", "--end-of-options", snapshot->referencia + "^{commit}"});
    baseline = co_await std::move(verificar);
  }
  static const base::Regex objeto(R"(^(?:[a-f0-9]{40}|[a-f0-9]{64})$)");
  if (!objeto.testar(baseline)) throw std::runtime_error("invalid_command_checkpoint");
  const std::string id = comandos::sha256(escopo.chave() + '\0' + escopo.turno + '\0' + comando + '\0' + snapshot->id +
                                          '\0' + comandoSal());
  TicketCheckpointComando ticket{escopo, id, comando, baseline, *snapshot, std::move(estado)};
  auto gravarAntes = gravar(ticket, "aguardando_codigo_final");
  co_await std::move(gravarAntes);
  if (pendentes_.size() >= kMaximoPendentes && !pendentes_.count(comando))
    throw std::runtime_error("command_checkpoint_pending_limit");
  pendentes_[comando] = ticket;
  co_return ticket;
}

base::Tarefa<void> CheckpointsComandos::gravar(const TicketCheckpointComando& ticket, std::string estado,
                                               std::optional<std::string> checkpoint, std::optional<std::string> ponto) {
  const EscopoCheckpointComando& e = ticket.escopo;
  e.conferir();
  const std::string pasta = raiz(e);
  nlohmann::ordered_json r{{"v", 1},
                           {"id", ticket.id},
                           {"conta", e.chave()},
                           {"projeto", e.identidadeDoProjeto},
                           {"geracao", e.geracao},
                           {"turno", e.turno},
                           {"conversa", e.conversa},
                           {"comando", ticket.comando},
                           {"baseline", ticket.baseline},
                           {"ref", ticket.snapshot.referencia},
                           {"head", ticket.estadoGit.base},
                           {"branch", ticket.estadoGit.branch},
                           {"indice", ticket.estadoGit.hashIndice},
                           {"estado", estado}};
  if (checkpoint) r["checkpoint"] = nlohmann::ordered_json::parse(*checkpoint);
  if (ponto) r["ponto"] = nlohmann::ordered_json::parse(*ponto);
  const std::string texto = r.dump();
  if (texto.size() > kMaximoRegistro) throw std::runtime_error("command_checkpoint_metadata_limit");
  e.conferir();
  auto escrever = ArquivoAtomico::gravarBytes(pasta + "/" + ticket.id + ".json",
                                              std::vector<std::uint8_t>(texto.begin(), texto.end()),
                                              {.modoPosix = 0600, .validar = [&e] { e.conferir(); }});
  co_await std::move(escrever);
  e.conferir();
}

base::Tarefa<void> CheckpointsComandos::finalizarComando(std::string comando) {
  auto it = pendentes_.find(comando);
  if (it == pendentes_.end()) co_return;
  const TicketCheckpointComando ticket = it->second;
  try {
    auto fechar = concluir(ticket);
    co_await std::move(fechar);
  } catch (const PrazoDoGitEsgotado&) {
    SnapshotsProjeto::instance().marcarPrazoEsgotado(ticket.escopo.pastaDoProjeto);
  } catch (...) {
    // The end of a command never fails because of its checkpoint.
  }
  esquecer(ticket);
}

void CheckpointsComandos::esquecer(const TicketCheckpointComando& ticket) {
  // A later command under the same key keeps its own ticket.
  if (auto it = pendentes_.find(ticket.comando); it != pendentes_.end() && it->second.id == ticket.id)
    pendentes_.erase(it);
}

base::Tarefa<std::optional<RegistroCheckpointComando>> CheckpointsComandos::concluir(TicketCheckpointComando ticket) {
  const EscopoCheckpointComando escopo = ticket.escopo;
  if (escopo.autorizar) {
    auto autorizar = escopo.autorizar();
    co_await std::move(autorizar);
  }
  escopo.conferir();
  auto corpo = [this, ticket]() { return concluirAutorizado(ticket); };
  std::function<void()> conferir = [escopo] { escopo.conferir(); };
  // Named first: g++ 12 destroys the temporaries of a throwing co_await operand twice.
  auto zona = Permissoes::instance().rodarComEscritaAutorizada(escopo.pastaDoProjeto, corpo,
                                                               escopo.identidadeDoProjeto, conferir, escopo.turno);
  co_return co_await std::move(zona);
}

base::Tarefa<std::optional<RegistroCheckpointComando>> CheckpointsComandos::concluirAutorizado(
    TicketCheckpointComando ticket) {
  if (ticket.escopo.remoto) {
    auto remoto = concluirRemoto(std::move(ticket));
    co_return co_await std::move(remoto);
  }
  const EscopoCheckpointComando& escopo = ticket.escopo;
  const std::string& raizDoProjeto = escopo.pastaDoProjeto;
  auto conferirGit = [&]() -> base::Tarefa<void> {
    if (!escopo.git) throw std::runtime_error("command_checkpoint_not_authorized");
    auto observar = escopo.git->observarEstado();
    const EstadoGitObservado agora = co_await std::move(observar);
    if (agora != ticket.estadoGit) throw std::runtime_error("command_checkpoint_git_changed");
  };
  escopo.conferir();
  {
    auto estado = conferirGit();
    co_await std::move(estado);
    auto verificar = comandos::git(raizDoProjeto,
                                   {"rev-parse", "--verify", "--end-of-options", ticket.snapshot.referencia + "^{commit}"},
                                   comandos::kTetoDaArvore);
    const comandos::SaidaDoGit b = co_await std::move(verificar);
    if (b.status != 0 || base::aparar(b.saida) != ticket.baseline)
      throw std::runtime_error("command_checkpoint_git_changed");
  }

  auto listar = nomes(ticket);
  const std::vector<std::string> mudados = co_await std::move(listar);
  struct Mudanca {
    std::string nome;
    std::optional<Bytes> antes, depois;
  };
  std::vector<Mudanca> guardados;
  std::size_t total = 0;
  for (const std::string& nome : mudados) {
    if (!comandos::seguro(nome)) continue;
    auto lerAntes = antesDoComando(ticket, nome);
    std::optional<Bytes> antes = co_await std::move(lerAntes);
    auto lerDepois = comandos::lerAtual(raizDoProjeto, nome);
    std::optional<Bytes> depois = co_await std::move(lerDepois);
    escopo.conferir();
    if (comandos::hashDe(antes) == comandos::hashDe(depois)) continue;
    // A file that holds a credential before or after is never copied.
    if (comandos::segredo(antes) || comandos::segredo(depois)) continue;
    total += (antes ? antes->size() : 0) + (depois ? depois->size() : 0);
    if (total > kMaximoTotal) throw std::runtime_error("command_checkpoint_total_limit");
    guardados.push_back({nome, std::move(antes), std::move(depois)});
  }
  if (guardados.empty()) {
    auto nada = gravar(ticket, "sem_delta_publico");
    co_await std::move(nada);
    esquecer(ticket);
    co_return std::nullopt;
  }

  std::optional<CheckpointDoTurno> checkpoint = CheckpointDoTurno{"comando-" + ticket.id, comandoAgoraMs(), "ativo", {}, {}};
  Validador contexto = [escopo] { escopo.conferir(); };
  for (const Mudanca& m : guardados) {
    const std::string caminho = (fs::path(raizDoProjeto) / m.nome).string();
    auto guardar = cofre().guardarAntes(checkpoint, m.antes.value_or(Bytes{}), caminho, m.antes.has_value(),
                                        checkpoint->id, {.contexto = contexto});
    checkpoint = co_await std::move(guardar);
    escopo.conferir();
    if (!m.depois) cofre().guardarAusenciaDepois(*checkpoint, caminho, contexto);
    else cofre().guardarDepois(*checkpoint, caminho, *m.depois, contexto);
  }
  const std::string json = checkpoint->toJson().dump();
  auto capturado = gravar(ticket, "capturado", json);
  co_await std::move(capturado);

  for (const Mudanca& m : guardados) {
    auto reler = comandos::lerAtual(raizDoProjeto, m.nome);
    const std::optional<Bytes> agora = co_await std::move(reler);
    if (comandos::hashDe(agora) != comandos::hashDe(m.depois))
      throw std::runtime_error("command_checkpoint_changed_after_capture");
  }
  {
    auto estado = conferirGit();
    co_await std::move(estado);
  }
  escopo.conferir();
  if (escopo.registrar) {
    auto registrar = escopo.registrar(*checkpoint, "observado-" + ticket.id, t("Estado observado após comando"));
    const std::optional<std::string> ponto = co_await std::move(registrar);
    if (ponto) {
      auto comPonto = gravar(ticket, "capturado", json, ponto);
      co_await std::move(comPonto);
    }
  }
  esquecer(ticket);
  co_return RegistroCheckpointComando{ticket.id, std::move(*checkpoint)};
}

base::Tarefa<std::vector<std::string>> CheckpointsComandos::nomes(const TicketCheckpointComando& ticket) {
  const std::string& raizDoProjeto = ticket.escopo.pastaDoProjeto;
  auto diff = comandos::git(raizDoProjeto,
                            {"diff", "--no-ext-diff", "--no-textconv", "--name-only", "-z", ticket.baseline, "--"},
                            comandos::kTetoDaListagem);
  const comandos::SaidaDoGit d = co_await std::move(diff);
  auto outros = comandos::git(raizDoProjeto, {"ls-files", "--others", "--exclude-standard", "-z", "--"},
                              comandos::kTetoDaListagem);
  const comandos::SaidaDoGit o = co_await std::move(outros);
  if (d.status != 0 || o.status != 0) throw std::runtime_error("command_checkpoint_diff_failed");
  std::set<std::string> nomes;
  for (const std::string* saida : {&d.saida, &o.saida}) {
    std::size_t i = 0;
    while (i < saida->size()) {
      const auto fim = saida->find('\0', i);
      const std::string nome = saida->substr(i, fim == std::string::npos ? std::string::npos : fim - i);
      i = fim == std::string::npos ? saida->size() : fim + 1;
      if (nome.empty()) continue;
      if (!g_utf8_validate(nome.data(), static_cast<gssize>(nome.size()), nullptr))
        throw std::invalid_argument("invalid_utf8");
      if (auto s = comandos::seguro(nome)) nomes.insert(*s);
    }
  }
  auto filtrar = comandos::semOsIguais(raizDoProjeto, ticket.baseline, std::vector<std::string>(nomes.begin(), nomes.end()));
  std::vector<std::string> mudados = co_await std::move(filtrar);
  if (mudados.size() > kMaximoNomes) throw std::runtime_error("command_checkpoint_file_count");
  co_return mudados;
}

base::Tarefa<std::optional<Bytes>> CheckpointsComandos::antesDoComando(const TicketCheckpointComando& ticket,
                                                                      std::string nome) {
  const std::string& raizDoProjeto = ticket.escopo.pastaDoProjeto;
  auto arvore = comandos::git(raizDoProjeto, {"ls-tree", "-z", ticket.baseline, "--", ":(literal)" + nome},
                              comandos::kTetoDaArvore);
  const comandos::SaidaDoGit a = co_await std::move(arvore);
  if (a.status != 0) throw std::runtime_error("command_checkpoint_tree_failed");
  static const base::Regex regular(R"(^100(?:644|755) blob [a-f0-9]+\t)");
  if (!a.saida.empty() && !regular.testar(a.saida)) throw std::runtime_error("command_checkpoint_not_file");
  if (a.saida.empty()) co_return std::nullopt;
  const std::string objeto = ticket.baseline + ":" + nome;
  auto tipo = comandos::git(raizDoProjeto, {"cat-file", "-t", objeto}, comandos::kTetoDaArvore);
  const comandos::SaidaDoGit tp = co_await std::move(tipo);
  if (tp.status != 0) co_return std::nullopt;
  if (base::aparar(tp.saida) != "blob") throw std::runtime_error("command_checkpoint_not_file");
  auto tamanho = comandos::texto(raizDoProjeto, {"cat-file", "-s", objeto});
  const std::string s = co_await std::move(tamanho);
  static const base::Regex inteiro(R"(^[0-9]{1,12}$)");
  if (!inteiro.testar(s) || std::stoull(s) > kLimiteDoCheckpoint) throw std::runtime_error("command_checkpoint_file_limit");
  auto blob = comandos::git(raizDoProjeto, {"cat-file", "blob", objeto}, kLimiteDoCheckpoint);
  const comandos::SaidaDoGit b = co_await std::move(blob);
  if (b.status != 0) throw std::runtime_error("command_checkpoint_blob_failed");
  co_return Bytes(b.saida.begin(), b.saida.end());
}

} // namespace zerezi
