// Command checkpoints of a project on an SSH host. git runs there over the
// conversation's connection, every word in single quotes; the work tree is
// read and written through the conversation's SFTP channel, each folder on
// the way checked not to be a link. The bytes before the command go into
// this computer's vault like a local capture's, and an undo writes them back
// only after every file still holds what the command left.
#include <glib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/checkpoints_privado.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos_privado.hpp"
#include "core/checkpoints/prazo_do_git.hpp"
#include "core/checkpoints/ssh_da_conversa.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/cliente_ssh.hpp"
#include "core/projetos/projetos.hpp"
#include "data/log_local.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

namespace fs = std::filesystem;

std::string comandoRemotoAspas(const std::string& texto) {
  std::string r = "'";
  for (char c : texto) r += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
  return r + "'";
}

// An absolute, normalised host path without control characters.
std::string comandoRemotoRaiz(const std::string& pasta) {
  const std::string r = fs::path(base::aparar(pasta)).lexically_normal().string();
  if (r.empty() || r.front() != '/' || r.find("/../") != std::string::npos || r.ends_with("/.."))
    throw std::runtime_error("invalid_command_checkpoint");
  for (unsigned char c : r)
    if (c < 0x20 || c == 0x7f) throw std::runtime_error("invalid_command_checkpoint");
  return r;
}

ClienteSsh& comandoRemotoCliente(const EscopoCheckpointComando& escopo) {
  ClienteSsh* cliente = clienteSshDaConversa ? clienteSshDaConversa(escopo.conversa) : nullptr;
  if (!cliente || !cliente->aberto()) throw std::runtime_error("executor_unavailable");
  return *cliente;
}

// `script` in the project root on the host, under the git limit; a cut
// script raises PrazoDoGitEsgotado.
base::Tarefa<SaidaDaExecucao> comandoRemotoRodar(const EscopoCheckpointComando& escopo, std::string script) {
  ClienteSsh& cliente = comandoRemotoCliente(escopo);
  const std::string linha = SnapshotsProjeto::comPrazoNoHospedeiro(
      "cd -- " + comandoRemotoAspas(comandoRemotoRaiz(escopo.pastaDoProjeto)) + " || exit 3\n" +
      "export GIT_OPTIONAL_LOCKS=0 GIT_TERMINAL_PROMPT=0 GIT_PAGER=cat\n" + script);
  auto rodar = cliente.executarComStatus(linha);
  SaidaDaExecucao r = co_await std::move(rodar);
  if (r.status == SnapshotsProjeto::kStatusDoPrazoNoHospedeiro) throw PrazoDoGitEsgotado();
  escopo.conferir();
  co_return r;
}

// git with the options the local capture uses, its words quoted.
std::string comandoRemotoGit(const std::vector<std::string>& args) {
  std::string linha = "git -c core.fsmonitor=false -c core.hooksPath=/dev/null";
  for (const auto& a : args) linha += " " + comandoRemotoAspas(a);
  return linha;
}

base::Tarefa<std::string> comandoRemotoTexto(const EscopoCheckpointComando& escopo, std::vector<std::string> args) {
  auto rodar = comandoRemotoRodar(escopo, comandoRemotoGit(args));
  const SaidaDaExecucao r = co_await std::move(rodar);
  if (r.status != 0) throw std::runtime_error("git_operation_failed");
  co_return base::aparar(r.saida);
}

bool comandoRemotoObjeto(const std::string& id) {
  static const base::Regex objeto(R"(^(?:[a-f0-9]{40}|[a-f0-9]{64})$)");
  return objeto.testar(id);
}

bool comandoRemotoZero(const std::string& id) { return id.find_first_not_of('0') == std::string::npos; }

// git's own id of a blob with these bytes, to check what the host sent.
std::string comandoRemotoIdDoBlob(const std::string& bytes, std::size_t tamanhoDoId) {
  const std::string cabeca = "blob " + std::to_string(bytes.size()) + std::string(1, '\0');
  GChecksum* h = g_checksum_new(tamanhoDoId == 64 ? G_CHECKSUM_SHA256 : G_CHECKSUM_SHA1);
  g_checksum_update(h, reinterpret_cast<const guchar*>(cabeca.data()), static_cast<gssize>(cabeca.size()));
  g_checksum_update(h, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  std::string r = g_checksum_get_string(h);
  g_checksum_free(h);
  return r;
}

// Held by the caller for its whole use: a disconnect meanwhile closes the
// channel, so its calls fail instead of reaching a freed one.
base::Tarefa<std::shared_ptr<ClienteSftp>> comandoRemotoSftp(const EscopoCheckpointComando& escopo) {
  ClienteSsh& cliente = comandoRemotoCliente(escopo);
  auto obter = CacheSftpDaConversa::instance().obterPartilhado(escopo.conversa, &cliente, escopo.conta, [escopo] {
    escopo.conferir();
    return true;
  });
  std::shared_ptr<ClienteSftp> canal = co_await std::move(obter);
  if (!canal) throw std::runtime_error("executor_unavailable");
  co_return canal;
}

// A work-tree file's bytes on the host, none when it is missing; a link on
// the way raises "checkpoint_symlink".
base::Tarefa<std::optional<Bytes>> comandoRemotoLer(const EscopoCheckpointComando& escopo, std::string nome) {
  auto obter = comandoRemotoSftp(escopo);
  const std::shared_ptr<ClienteSftp> canal = co_await std::move(obter);
  std::string caminho = comandoRemotoRaiz(escopo.pastaDoProjeto);
  std::size_t inicio = 0;
  for (;;) {
    const auto barra = nome.find('/', inicio);
    caminho += "/" + nome.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio);
    std::optional<AtributosSftp> a;
    try {
      auto atributos = canal->atributosSemSeguir(caminho);
      a = co_await std::move(atributos);
    } catch (const ErroSftp& e) {
      if (e.status() != ErroSftp::kSemArquivo) throw;
    }
    escopo.conferir();
    if (!a) co_return std::nullopt;
    if (a->link()) throw std::runtime_error("checkpoint_symlink");
    if (barra == std::string::npos) {
      if (a->tipo != AtributosSftp::Tipo::regular) throw std::runtime_error("command_checkpoint_not_file");
      if (a->tamanho && *a->tamanho > kLimiteDoCheckpoint) throw std::runtime_error("checkpoint_file_limit");
      break;
    }
    if (!a->pasta()) co_return std::nullopt;
    inicio = barra + 1;
  }
  auto ler = canal->ler(caminho, kLimiteDoCheckpoint + 1);
  Bytes bytes = co_await std::move(ler);
  escopo.conferir();
  if (bytes.size() > kLimiteDoCheckpoint) throw std::runtime_error("checkpoint_file_limit");
  co_return bytes;
}

std::string comandoRemotoRelativo(const std::string& raiz, const std::string& caminho) {
  return fs::path(caminho).lexically_normal().lexically_relative(fs::path(raiz).lexically_normal()).string();
}

struct ComandoRemotoEntrada {
  std::string modoAntes, modoDepois, blobAntes, blobDepois, nome;
};

// `git diff-index --raw -z` records: ":<mode> <mode> <id> <id> <status>\0<path>\0".
std::vector<ComandoRemotoEntrada> comandoRemotoEntradas(const std::string& saida) {
  std::vector<ComandoRemotoEntrada> r;
  std::size_t i = 0;
  while (i < saida.size()) {
    const auto fimDaCabeca = saida.find('\0', i);
    if (fimDaCabeca == std::string::npos) throw std::runtime_error("command_checkpoint_diff_failed");
    const std::string cabeca = saida.substr(i, fimDaCabeca - i);
    const auto fimDoNome = saida.find('\0', fimDaCabeca + 1);
    if (fimDoNome == std::string::npos) throw std::runtime_error("command_checkpoint_diff_failed");
    const std::string nome = saida.substr(fimDaCabeca + 1, fimDoNome - fimDaCabeca - 1);
    i = fimDoNome + 1;
    std::vector<std::string> campos;
    std::size_t j = cabeca.starts_with(':') ? 1 : std::string::npos;
    while (j != std::string::npos && j <= cabeca.size()) {
      const auto espaco = cabeca.find(' ', j);
      campos.push_back(cabeca.substr(j, espaco == std::string::npos ? std::string::npos : espaco - j));
      j = espaco == std::string::npos ? std::string::npos : espaco + 1;
    }
    if (campos.size() != 5 || !comandoRemotoObjeto(campos[2]) || !comandoRemotoObjeto(campos[3]))
      throw std::runtime_error("command_checkpoint_diff_failed");
    r.push_back({campos[0], campos[1], campos[2], campos[3], nome});
  }
  return r;
}

bool comandoRemotoModoDeArquivo(const std::string& modo) {
  return modo == "100644" || modo == "100755" || modo == "000000";
}

} // namespace

base::Tarefa<std::optional<EstadoGitObservado>> CheckpointsComandos::observarRemoto(
    const EscopoCheckpointComando& escopo) {
  // HEAD, the branch and a hash of the index entries (git rewrites the file
  // for stat data alone), one a line.
  auto rodar = comandoRemotoRodar(
      escopo, comandoRemotoGit({"rev-parse", "--verify", "HEAD^{commit}"}) + " || exit 4\n" +
                  comandoRemotoGit({"symbolic-ref", "-q", "HEAD"}) + " || echo\n" +
                  comandoRemotoGit({"ls-files", "--stage", "-z"}) + " | " +
                  comandoRemotoGit({"hash-object", "--stdin"}) + "\n");
  const SaidaDaExecucao r = co_await std::move(rodar);
  if (r.status != 0) throw std::runtime_error("git_operation_failed");
  std::vector<std::string> linhas;
  for (std::size_t i = 0; i < r.saida.size();) {
    const auto fim = r.saida.find('\n', i);
    linhas.push_back(r.saida.substr(i, fim == std::string::npos ? std::string::npos : fim - i));
    i = fim == std::string::npos ? r.saida.size() : fim + 1;
  }
  if (linhas.size() != 3 || !comandoRemotoObjeto(linhas[0]) || !comandoRemotoObjeto(linhas[2]))
    throw std::runtime_error("git_operation_failed");
  // A detached HEAD: no branch to check the command against.
  if (!linhas[1].starts_with("refs/heads/")) co_return std::nullopt;
  co_return EstadoGitObservado{linhas[0], linhas[1], linhas[2]};
}

base::Tarefa<std::string> CheckpointsComandos::baselineRemota(const EscopoCheckpointComando& escopo,
                                                              std::string referencia) {
  auto verificar = comandoRemotoTexto(escopo, {"rev-parse", "--verify", "--end-of-options", referencia + "^{commit}"});
  co_return co_await std::move(verificar);
}

base::Tarefa<std::optional<RegistroCheckpointComando>> CheckpointsComandos::concluirRemoto(
    TicketCheckpointComando ticket) {
  const EscopoCheckpointComando& escopo = ticket.escopo;
  const std::string raizDoProjeto = comandoRemotoRaiz(escopo.pastaDoProjeto);
  auto conferirGit = [&]() -> base::Tarefa<void> {
    auto observar = observarRemoto(escopo);
    const std::optional<EstadoGitObservado> agora = co_await std::move(observar);
    if (!agora || *agora != ticket.estadoGit) throw std::runtime_error("command_checkpoint_git_changed");
  };
  escopo.conferir();
  {
    auto estado = conferirGit();
    co_await std::move(estado);
    auto verificar = baselineRemota(escopo, ticket.snapshot.referencia);
    if (co_await std::move(verificar) != ticket.baseline) throw std::runtime_error("command_checkpoint_git_changed");
  }

  // What differs from the snapshot, as git sees the work tree on a private
  // index started from it; the person's index is never read for writing.
  auto diferencas = comandoRemotoRodar(
      escopo, "idx=$(mktemp) || exit 5\ntrap 'rm -f \"$idx\"' EXIT\nexport GIT_INDEX_FILE=\"$idx\"\n" +
                  comandoRemotoGit({"read-tree", ticket.baseline}) + " || exit 6\n" +
                  comandoRemotoGit({"add", "-A", "--", "."}) + " || exit 6\n" +
                  comandoRemotoGit({"diff-index", "--cached", "--raw", "-z", "--no-renames", ticket.baseline, "--"}) +
                  "\n");
  const SaidaDaExecucao d = co_await std::move(diferencas);
  if (d.status != 0) throw std::runtime_error("command_checkpoint_diff_failed");
  // Every path the command touched is listed, also those left out below
  // (the store's own folder, secrets, links): a listing's limit, as locally.
  if (d.saida.size() > comandos::kTetoDaListagem) throw std::runtime_error("project_output_limit");
  const std::vector<ComandoRemotoEntrada> entradas = comandoRemotoEntradas(d.saida);

  struct Mudanca {
    std::string nome;
    std::optional<Bytes> antes, depois;
    std::optional<int> modoAntes;
  };
  std::vector<Mudanca> guardados;
  std::size_t nomesVistos = 0, total = 0;
  for (const ComandoRemotoEntrada& e : entradas) {
    if (!g_utf8_validate(e.nome.data(), static_cast<gssize>(e.nome.size()), nullptr))
      throw std::invalid_argument("invalid_utf8");
    const std::optional<std::string> nome = comandos::seguro(e.nome);
    // Links and submodules are not files the vault can hold.
    if (!nome || *nome != e.nome || !comandoRemotoModoDeArquivo(e.modoAntes) || !comandoRemotoModoDeArquivo(e.modoDepois))
      continue;
    if (++nomesVistos > kMaximoNomes) throw std::runtime_error("command_checkpoint_file_count");
    std::optional<Bytes> antes;
    if (!comandoRemotoZero(e.blobAntes)) {
      auto tamanho = comandoRemotoTexto(escopo, {"cat-file", "-s", e.blobAntes});
      const std::string s = co_await std::move(tamanho);
      static const base::Regex inteiro(R"(^[0-9]{1,12}$)");
      if (!inteiro.testar(s) || std::stoull(s) > kLimiteDoCheckpoint)
        throw std::runtime_error("command_checkpoint_file_limit");
      auto blob = comandoRemotoRodar(escopo, comandoRemotoGit({"cat-file", "blob", e.blobAntes}));
      const SaidaDaExecucao b = co_await std::move(blob);
      // The host's answer must be the object it names.
      if (b.status != 0 || comandoRemotoIdDoBlob(b.saida, e.blobAntes.size()) != e.blobAntes)
        throw std::runtime_error("checkpoint_blob_mismatch");
      antes = Bytes(b.saida.begin(), b.saida.end());
    }
    auto lerDepois = comandoRemotoLer(escopo, *nome);
    std::optional<Bytes> depois = co_await std::move(lerDepois);
    if (comandos::hashDe(antes) == comandos::hashDe(depois)) continue;
    if (comandos::segredo(antes) || comandos::segredo(depois)) continue;
    total += (antes ? antes->size() : 0) + (depois ? depois->size() : 0);
    if (total > kMaximoTotal) throw std::runtime_error("command_checkpoint_total_limit");
    // git knows only 0644 or 0755: a file still there keeps its own bits on
    // undo (a private 0600 file must not come back readable by all), unless
    // the command changed its executable bit; a deleted file comes back
    // with git's.
    std::optional<int> modoAntes;
    if (antes && (!depois || e.modoAntes != e.modoDepois)) modoAntes = e.modoAntes == "100755" ? 0755 : 0644;
    guardados.push_back({*nome, std::move(antes), std::move(depois), modoAntes});
  }
  if (guardados.empty()) {
    auto nada = gravar(ticket, "sem_delta_publico");
    co_await std::move(nada);
    esquecer(ticket);
    co_return std::nullopt;
  }

  std::optional<CheckpointDoTurno> checkpoint = CheckpointDoTurno{
      "comando-" + ticket.id,
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count(),
      "ativo",
      {},
      {}};
  Validador contexto = [escopo] { escopo.conferir(); };
  for (const Mudanca& m : guardados) {
    const std::string caminho = raizDoProjeto + "/" + m.nome;
    auto guardar = cofre().guardarAntes(checkpoint, m.antes.value_or(Bytes{}), caminho, m.antes.has_value(),
                                        checkpoint->id, {.modoAntesPosix = m.modoAntes, .contexto = contexto});
    checkpoint = co_await std::move(guardar);
    escopo.conferir();
    if (!m.depois) cofre().guardarAusenciaDepois(*checkpoint, caminho, contexto);
    else cofre().guardarDepois(*checkpoint, caminho, *m.depois, contexto);
  }
  const std::string json = checkpoint->toJson().dump();
  auto capturado = gravar(ticket, "capturado", json);
  co_await std::move(capturado);

  for (const Mudanca& m : guardados) {
    auto reler = comandoRemotoLer(escopo, m.nome);
    const std::optional<Bytes> agora = co_await std::move(reler);
    if (comandos::hashDe(agora) != comandos::hashDe(m.depois))
      throw std::runtime_error("command_checkpoint_changed_after_capture");
  }
  {
    auto estado = conferirGit();
    co_await std::move(estado);
  }
  escopo.conferir();
  // The capture's git checkpoint on the host, as a local capture registers it.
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

base::Tarefa<ResultadoDeRestauracao> CheckpointsComandos::restaurarRemoto(EscopoCheckpointComando escopo,
                                                                         RegistroCheckpointComando registro) {
  const std::string raizDoProjeto = comandoRemotoRaiz(escopo.pastaDoProjeto);
  Validador contexto = [escopo] {
    escopo.conferir();
    Permissoes::instance().validarEscopoDeEscrita();
  };
  ResultadoDeRestauracao resultado;
  // Everything is checked before anything is written: every file still as
  // the command left it, every saved copy passing its hash.
  for (ArquivoDoCheckpoint& a : registro.checkpoint.arquivos) {
    if (!a.foiAlterado() || a.restaurado) continue;
    const std::string nome = comandoRemotoRelativo(raizDoProjeto, a.caminho);
    if (!comandos::seguro(nome) || !comandos::dentroDaRaiz(raizDoProjeto, a.caminho))
      throw std::runtime_error("invalid_command_checkpoint");
    auto ler = comandoRemotoLer(escopo, nome);
    const std::optional<Bytes> agora = co_await std::move(ler);
    if (comandos::hashDe(agora) != a.hashDepois) {
      resultado.conflitos.push_back(a.caminho);
      continue;
    }
    if (a.existia) {
      try {
        auto copia = cofre().antes(a, contexto);
        co_await std::move(copia);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception& e) {
        LogLocal::instance().registrar("checkpoint_comando_remoto_copia", nlohmann::json{{"erro", e.what()}});
        throw std::runtime_error("checkpoint_blob_mismatch");
      }
    }
  }
  if (!resultado.conflitos.empty()) throw std::runtime_error("command_checkpoint_restore_conflict");

  auto obter = comandoRemotoSftp(escopo);
  const std::shared_ptr<ClienteSftp> canal = co_await std::move(obter);
  // The turn's own all-or-nothing undo over the same channel: an exclusive
  // temporary beside each target, links refused, and on a failure every
  // file already put back is returned to what the command left.
  Projeto noHost;
  noHost.onde = OndeMora::ssh;
  noHost.caminho = raizDoProjeto;
  OpcoesDeRestauracao opcoes;
  opcoes.validar = contexto;
  opcoes.sftp = canal.get();
  const CheckpointDoTurno depoisDoComando = registro.checkpoint;
  // Checked again right before its own swap: never over a later change.
  opcoes.antesDeRestaurar = [escopo, raizDoProjeto, depoisDoComando](std::string caminho) -> base::Tarefa<void> {
    auto reler = comandoRemotoLer(escopo, comandoRemotoRelativo(raizDoProjeto, caminho));
    const std::optional<Bytes> agora = co_await std::move(reler);
    if (comandos::hashDeixadoPeloComando(depoisDoComando, caminho) != comandos::hashDe(agora))
      throw std::runtime_error("command_checkpoint_restore_conflict");
  };
  auto desfazer = cofre().restaurar(registro.checkpoint, &noHost, std::move(opcoes));
  resultado = co_await std::move(desfazer);
  if (!registro.checkpoint.podeDesfazer()) {
    registro.checkpoint.estado = "restaurado";
    registro.checkpoint.restauradoEm =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
  }
  escopo.conferir();
  auto persistir = persistirRestauracao(escopo, registro);
  co_await std::move(persistir);
  co_return resultado;
}

} // namespace zerezi
