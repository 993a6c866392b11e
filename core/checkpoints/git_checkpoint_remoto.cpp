// The git checkpoint store on an SSH host. Each step is one script run there
// over the conversation's connection, every word single-quoted: git plumbing
// on a private index under the git folder, the same refs, records and
// folders as on this computer, refs moved by `update-ref` with their old
// value. Files reach the work tree only from git objects on the host, each
// checked against the id of the bytes it must hold, under git's index and
// HEAD locks; the person's HEAD, branch, index and stash never move.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "base/cancelamento.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/git_checkpoint_privado.hpp"
#include "core/checkpoints/git_checkpoint_remoto_privado.hpp"
#include "core/checkpoints/prazo_do_git.hpp"
#include "core/checkpoints/snapshots_projeto.hpp"
#include "core/checkpoints/ssh_da_conversa.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/projetos/cliente_ssh.hpp"

namespace zerezi {

using namespace git_ck;

namespace git_ck {

std::string remotoAspas(const std::string& texto) {
  std::string r = "'";
  for (char c : texto) r += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
  return r + "'";
}

std::string remotoRaiz(const Projeto& p) {
  const std::string r = std::filesystem::path(p.caminho).lexically_normal().string();
  if (r.empty() || r.front() != '/' || r.find("/../") != std::string::npos || r.ends_with("/.."))
    gkFalhar("executor_unavailable");
  for (unsigned char c : r)
    if (c < 0x20 || c == 0x7f) gkFalhar("executor_unavailable");
  return r.size() > 1 && r.back() == '/' ? r.substr(0, r.size() - 1) : r;
}

std::string remotoGit(const std::vector<std::string>& args) {
  std::string linha = "git";
  std::vector<std::string> opcoes = git_paralelo::opcoesEndurecidas({}, {});
  for (const char* o : {"--no-optional-locks", "-c", "core.fsmonitor=false", "-c", "core.hooksPath=/dev/null", "-c",
                        "core.pager=cat", "-c", "gc.auto=0", "-c", "maintenance.auto=false"})
    opcoes.emplace_back(o);
  for (const auto& o : opcoes) linha += " " + remotoAspas(o);
  for (const auto& a : args) linha += " " + remotoAspas(a);
  return linha;
}

std::string remotoSemLink(const std::string& rel) {
  std::string linha;
  std::size_t inicio = 0;
  for (;;) {
    const auto barra = rel.find('/', inicio);
    linha += "[ -L " + remotoAspas(rel.substr(0, barra)) + " ] && exit 5\n";
    if (barra == std::string::npos) break;
    inicio = barra + 1;
  }
  return linha;
}

[[noreturn]] void remotoFalhaDoStatus(int status) {
  switch (status) {
  case 5: gkFalhar("checkpoint_symlink");
  case 6: gkFalhar("checkpoint_not_regular_file");
  case 7: gkFalhar("checkpoint_file_limit");
  case 8: gkFalhar("checkpoint_metadata_exists");
  case 9: gkFalhar("checkpoint_base_changed");
  case 11: gkFalhar("checkpoint_metadata_not_confirmed");
  case 12: gkFalhar("user_index_not_clean");
  case 13: gkFalhar("checkpoint_git_locked");
  case 14: gkFalhar("checkpoint_changed_since_task");
  case 15: gkFalhar("checkpoint_changed_after_restore");
  case 16: gkFalhar("checkpoint_blob_unavailable");
  case 17: gkFalhar("checkpoint_requires_repository_root");
  case 18: gkFalhar("checkpoint_requires_user_branch");
  case 19: gkFalhar("checkpoint_mode_unsupported");
  case 20: gkFalhar("checkpoint_transaction_conflict");
  default: gkFalhar("git_operation_failed");
  }
}

} // namespace git_ck

namespace {

constexpr std::size_t kRemotoMaxListados = 200;

// git's own id of a blob with these bytes.
std::string remotoIdDoBlob(const std::optional<BytesGk>& bytes, std::size_t tamanhoDoId) {
  if (!bytes) return "-";
  const std::string cabeca = "blob " + std::to_string(bytes->size()) + std::string(1, '\0');
  GChecksum* h = g_checksum_new(tamanhoDoId == 64 ? G_CHECKSUM_SHA256 : G_CHECKSUM_SHA1);
  g_checksum_update(h, reinterpret_cast<const guchar*>(cabeca.data()), static_cast<gssize>(cabeca.size()));
  g_checksum_update(h, bytes->data(), static_cast<gssize>(bytes->size()));
  std::string r = g_checksum_get_string(h);
  g_checksum_free(h);
  return r;
}

// Reads framed parts of a script's output: "<header>\n" lines and exact byte counts.
struct RemotoLeitor {
  const std::string& s;
  std::size_t i = 0;
  std::string linha() {
    const auto fim = s.find('\n', i);
    if (fim == std::string::npos) gkFalhar("git_operation_failed");
    std::string r = s.substr(i, fim - i);
    i = fim + 1;
    return r;
  }
  BytesGk bytes(std::size_t n) {
    if (s.size() - i < n + 1 || s[i + n] != '\n') gkFalhar("git_operation_failed");
    BytesGk r(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(i + n));
    i += n + 1;
    return r;
  }
  bool fim() const { return i >= s.size(); }
};

std::size_t remotoTamanho(const std::string& texto, std::size_t teto) {
  static const std::regex kInteiro("^[0-9]{1,12}$");
  if (!std::regex_match(texto, kInteiro)) gkFalhar("git_operation_failed");
  const auto n = static_cast<std::size_t>(std::stoull(texto));
  if (n > teto) gkFalhar("checkpoint_file_limit");
  return n;
}

} // namespace

namespace git_ck {

ClienteSsh& RemotoCtx::cliente() const {
  ClienteSsh* c = s.conexaoSsh ? s.conexaoSsh() : nullptr;
  if (!c || !c->aberto()) gkFalhar("executor_unavailable");
  return *c;
}

base::Tarefa<SaidaDaExecucao> RemotoCtx::rodar(std::string script) const {
  v();
  const std::string linha = SnapshotsProjeto::comPrazoNoHospedeiro(
      "cd -- " + remotoAspas(raiz) + " || exit 3\n" +
      "for v in $(env | sed -n 's/^\\(GIT_[A-Za-z0-9_]*\\)=.*/\\1/p'); do unset \"$v\"; done\n" +
      "export GIT_OPTIONAL_LOCKS=0 GIT_TERMINAL_PROMPT=0 GIT_PAGER=cat GIT_NO_REPLACE_OBJECTS=1 "
      "GIT_LITERAL_PATHSPECS=1\n" +
      script);
  auto t = cliente().executarComStatus(linha);
  SaidaDaExecucao r = co_await std::move(t);
  if (r.status == SnapshotsProjeto::kStatusDoPrazoNoHospedeiro) throw PrazoDoGitEsgotado();
  v();
  co_return r;
}

base::Tarefa<std::string> RemotoCtx::exigir(std::string script) const {
  auto t = rodar(std::move(script));
  SaidaDaExecucao r = co_await std::move(t);
  if (r.status != 0) remotoFalhaDoStatus(r.status);
  co_return std::move(r.saida);
}

base::Tarefa<RepositorioGit> RemotoCtx::repositorio() const {
  auto t = exigir(
      "top=$(" + remotoGit({"rev-parse", "--show-toplevel"}) + ") || exit 17\n" +
      "[ \"$top\" = " + remotoAspas(raiz) + " ] || exit 17\n[ -L .git ] && exit 5\n" +
      "gd=$(" + remotoGit({"rev-parse", "--absolute-git-dir"}) + ") || exit 4\n" +
      "cd_=$(" + remotoGit({"rev-parse", "--path-format=absolute", "--git-common-dir"}) + ") || exit 4\n" +
      "[ \"$(cd -P -- \"$gd\" && pwd)\" = \"$gd\" ] || exit 5\n" +
      "[ \"$(cd -P -- \"$cd_\" && pwd)\" = \"$cd_\" ] || exit 5\n" +
      "h=$(" + remotoGit({"rev-parse", "--verify", "HEAD^{commit}"}) + ") || exit 18\n" +
      "b=$(" + remotoGit({"symbolic-ref", "-q", "HEAD"}) + ") || exit 18\n" +
      remotoGit({"check-ref-format"}) + " \"$b\" || exit 18\n" +
      "printf '%s\\n' \"$gd\" \"$cd_\" \"$h\" \"$b\"\n");
  const std::string saida = co_await std::move(t);
  RemotoLeitor l{saida};
  RepositorioGit r;
  r.gitDir = l.linha();
  r.gitCommonDir = l.linha();
  r.base = l.linha();
  r.branchUsuario = l.linha();
  if (!l.fim() || !gkObjeto(r.base) || !r.branchUsuario.starts_with("refs/heads/") || r.gitDir.empty() ||
      r.gitDir.front() != '/' || r.gitCommonDir.empty() || r.gitCommonDir.front() != '/')
    gkFalhar("checkpoint_requires_user_branch");
  co_return r;
}

base::Tarefa<std::map<std::string, BytesGk>> RemotoCtx::registros(std::string nome) const {
  const std::string pasta = kGkPastaRegistros;
  auto t = exigir("[ -L .zerezi ] && exit 5\n[ -L " + remotoAspas(pasta) + " ] && exit 5\n[ -d " +
                  remotoAspas(pasta) + " ] || exit 0\nfor f in " + remotoAspas(pasta) +
                  "/*.json; do\n"
                  "  case \"${f##*/}\" in *[!A-Za-z0-9._-]*) continue ;; esac\n"
                  "  [ -f \"$f\" ] && [ ! -L \"$f\" ] || continue\n"
                  "  n=$(wc -c < \"$f\" | tr -d ' ') || exit 4\n"
                  "  [ \"$n\" -le " + std::to_string(kGkTetoRegistro) + " ] || continue\n"
                  "  printf 'R %s %s\\n' \"$n\" \"${f##*/}\"\n  head -c \"$n\" \"$f\" || exit 4\n  printf '\\n'\n"
                  "done\n");
  const std::string saida = co_await std::move(t);
  const std::regex padrao(nome);
  std::map<std::string, BytesGk> r;
  RemotoLeitor l{saida};
  while (!l.fim()) {
    const std::string cabeca = l.linha();
    const auto espaco = cabeca.find(' ', 2);
    if (!cabeca.starts_with("R ") || espaco == std::string::npos) gkFalhar("git_operation_failed");
    const std::size_t n = remotoTamanho(cabeca.substr(2, espaco - 2), kGkTetoRegistro);
    BytesGk bytes = l.bytes(n);
    const std::string arquivo = cabeca.substr(espaco + 1);
    if (std::regex_match(arquivo, padrao)) r[arquivo] = std::move(bytes);
  }
  co_return r;
}

std::string RemotoCtx::gravarRegistro(const std::string& nome, const nlohmann::ordered_json& mapa, bool novo) const {
  const std::string conteudo = mapa.dump(2);
  if (conteudo.size() > kGkTetoRegistro) gkFalhar("checkpoint_metadata_limit");
  const std::string pasta = kGkPastaRegistros;
  const std::string f = remotoAspas(pasta + "/" + nome);
  const std::string tmp = remotoAspas(pasta + "/." + nome + "-" + gkNonce());
  std::string s = "[ -L .zerezi ] && exit 5\n[ -L " + remotoAspas(pasta) + " ] && exit 5\n[ -L " + f +
                  " ] && exit 5\numask 022\nmkdir -p " + remotoAspas(pasta) + " || exit 11\n" +
                  "[ -e " + remotoAspas(pasta + "/.gitignore") + " ] || printf '*\\n' > " +
                  remotoAspas(pasta + "/.gitignore") + " || exit 11\n";
  if (novo) s += "[ -e " + f + " ] && exit 8\n";
  s += "printf '%s' " + remotoAspas(conteudo) + " > " + tmp + " || { rm -f " + tmp + "; exit 11; }\n" + "mv -f " +
       tmp + " " + f + " || { rm -f " + tmp + "; exit 11; }\n" + "[ \"$(cat " + f + ")\" = " +
       remotoAspas(conteudo) + " ] || exit 11\n";
  return s;
}

std::string RemotoCtx::conferirHead(const RepositorioGit& repo) {
  return "[ \"$(" + remotoGit({"symbolic-ref", "-q", "HEAD"}) + ")\" = " + remotoAspas(repo.branchUsuario) +
         " ] || exit 9\n[ \"$(" + remotoGit({"rev-parse", "--verify", "HEAD^{commit}"}) + ")\" = " +
         remotoAspas(repo.base) + " ] || exit 9\n";
}

base::Tarefa<std::map<std::string, RemotoArquivo>> RemotoCtx::arquivos(std::vector<std::string> rels, bool gravar) const {
  std::string s;
  for (const auto& rel : rels) {
    const std::string q = remotoAspas(rel);
    s += remotoSemLink(rel) + "if [ -e " + q + " ]; then\n  [ -f " + q + " ] || exit 6\n  n=$(wc -c < " + q +
         " | tr -d ' ') || exit 4\n  [ \"$n\" -le " + std::to_string(kGkTetoArquivo) +
         " ] || exit 7\n  m=$(stat -c %a -- " + q + " 2>/dev/null || stat -f %Lp -- " + q +
         ") || exit 4\n  id=$(" + remotoGit({"hash-object"}) + (gravar ? " -w" : "") + " --no-filters -- " + q +
         ") || exit 4\n  printf 'F %s %s %s\\n' \"$n\" \"$m\" \"$id\"\n  head -c \"$n\" " + q +
         " || exit 4\n  printf '\\n'\nelse\n  printf 'A\\n'\nfi\n";
  }
  auto t = exigir(std::move(s));
  const std::string saida = co_await std::move(t);
  RemotoLeitor l{saida};
  std::map<std::string, RemotoArquivo> r;
  static const std::regex kCabeca("^F ([0-9]{1,12}) ([0-7]{3,4}) ([a-f0-9]{40}|[a-f0-9]{64})$");
  for (const auto& rel : rels) {
    const std::string cabeca = l.linha();
    RemotoArquivo a;
    if (cabeca != "A") {
      std::smatch m;
      if (!std::regex_match(cabeca, m, kCabeca)) gkFalhar("git_operation_failed");
      const std::size_t n = remotoTamanho(m[1].str(), kGkTetoArquivo);
      a.bytes = l.bytes(n);
      a.modo = std::stoi(m[2].str(), nullptr, 8) & 0777;
      a.blob = m[3].str();
      // The host's id must be that of the bytes it sent: a file that
      // changed between the two reads is read again by the caller's check.
      if (remotoIdDoBlob(a.bytes, a.blob.size()) != a.blob) gkFalhar("checkpoint_changed_since_task");
    }
    r[rel] = std::move(a);
  }
  if (!l.fim()) gkFalhar("git_operation_failed");
  co_return r;
}

base::Tarefa<std::vector<PontoGitProjeto>> RemotoCtx::publicados(std::vector<PontoGitProjeto> lidos) const {
  if (lidos.empty()) co_return lidos;
  std::string s;
  for (std::size_t i = 0; i < lidos.size(); ++i)
    s += remotoGit({"merge-base", "--is-ancestor", lidos[i].commit, "refs/heads/" + lidos[i].branch}) +
         " 2>/dev/null && printf '%s\\n' " + std::to_string(i) + "\n";
  auto t = rodar(std::move(s));
  const SaidaDaExecucao r = co_await std::move(t);
  std::set<std::size_t> sim;
  for (std::size_t i = 0; i < r.saida.size();) {
    const auto fim = r.saida.find('\n', i);
    if (fim == std::string::npos) break;
    const std::string linha = r.saida.substr(i, fim - i);
    if (!linha.empty() && linha.find_first_not_of("0123456789") == std::string::npos) sim.insert(std::stoul(linha));
    i = fim + 1;
  }
  std::vector<PontoGitProjeto> out;
  for (std::size_t i = 0; i < lidos.size(); ++i)
    if (sim.count(i)) out.push_back(std::move(lidos[i]));
  co_return out;
}

std::vector<PontoGitProjeto> RemotoCtx::pontos(const std::map<std::string, BytesGk>& mapa, std::size_t teto) {
  std::vector<PontoGitProjeto> r;
  for (const auto& [nome, bytes] : mapa) {
    if (r.size() >= teto) break;
    try {
      auto p = PontoGitProjeto::ler(gkObjetoJson(bytes));
      if (p.id + ".json" == nome) r.push_back(std::move(p));
    } catch (const std::invalid_argument&) {
    }
  }
  return r;
}

base::Tarefa<std::optional<std::string>> RemotoCtx::ref(std::string nome) const {
  auto t = rodar(remotoGit({"rev-parse", "--verify", "-q", "--end-of-options", nome}));
  const SaidaDaExecucao r = co_await std::move(t);
  if (r.status != 0) co_return std::nullopt;
  std::string id = gkAparado(r.saida);
  if (!gkObjeto(id)) gkFalhar("invalid_checkpoint_ref");
  co_return id;
}

base::Tarefa<std::map<std::string, RemotoArquivo>> RemotoCtx::noCommit(std::string commit, std::vector<std::string> rels) const {
  std::string s;
  for (const auto& rel : rels) {
    const std::string spec = remotoAspas(commit + ":" + rel);
    s += "if id=$(" + remotoGit({"rev-parse", "--verify", "-q"}) + " " + spec + "); then\n  m=$(" +
         remotoGit({"ls-tree", commit, "--", rel}) + " | cut -c1-6)\n  n=$(" + remotoGit({"cat-file", "-s"}) +
         " \"$id\") || exit 4\n  [ \"$n\" -le " + std::to_string(kGkTetoArquivo) +
         " ] || exit 7\n  printf 'T %s %s %s\\n' \"$n\" \"$m\" \"$id\"\n  " + remotoGit({"cat-file", "blob"}) +
         " \"$id\" || exit 4\n  printf '\\n'\nelse\n  printf 'A\\n'\nfi\n";
  }
  auto t = exigir(std::move(s));
  const std::string saida = co_await std::move(t);
  RemotoLeitor l{saida};
  static const std::regex kCabeca("^T ([0-9]{1,12}) ([0-9]{6}) ([a-f0-9]{40}|[a-f0-9]{64})$");
  std::map<std::string, RemotoArquivo> r;
  for (const auto& rel : rels) {
    const std::string cabeca = l.linha();
    RemotoArquivo a;
    if (cabeca != "A") {
      std::smatch m;
      if (!std::regex_match(cabeca, m, kCabeca)) gkFalhar("checkpoint_blob_unavailable");
      const std::size_t n = remotoTamanho(m[1].str(), kGkTetoArquivo);
      a.bytes = l.bytes(n);
      a.modo = m[2].str() == "100755" ? 0755 : 0644;
      a.blob = m[3].str();
      if (remotoIdDoBlob(a.bytes, a.blob.size()) != a.blob) gkFalhar("checkpoint_blob_mismatch");
    }
    r[rel] = std::move(a);
  }
  co_return r;
}

} // namespace git_ck

namespace {

// One file a write from git objects puts in place: `agora` the id it must
// hold first ("-" missing), `novo` the id it ends with ("-" removed).
struct RemotoEscrita {
  std::string rel;
  std::string agora;
  std::string novo;
  std::optional<int> modo;
};

// Under git's index and HEAD locks (the person's git waits on them): HEAD
// checked, the index clean when `indiceLimpo`, every file still holding
// its expected bytes before any is written, each written from its object
// through a file beside it and read back.
std::string remotoEscrever(const RepositorioGit& repo, const std::vector<RemotoEscrita>& escritas, bool indiceLimpo) {
  const std::string il = remotoAspas(repo.gitDir + "/index.lock");
  const std::string hl = remotoAspas(repo.gitDir + "/HEAD.lock");
  std::string s = "set -C\n: > " + il + " 2>/dev/null || exit 13\n: > " + hl + " 2>/dev/null || { rm -f " + il +
      "; exit 13; }\nset +C\nlimpar() { rm -f " + il + " " + hl +
                  "; }\ntrap limpar EXIT\ntrap 'limpar; exit 1' HUP INT TERM\n";
  s += RemotoCtx::conferirHead(repo);
  if (indiceLimpo)
    s += "[ -z \"$(" + remotoGit({"diff", "--no-ext-diff", "--no-textconv", "--cached", "--name-only"}) +
         ")\" ] || exit 12\n";
  auto idAgora = [](const std::string& rel) {
    const std::string q = remotoAspas(rel);
    return "$( [ -e " + q + " ] && " + remotoGit({"hash-object", "--no-filters", "--", rel}) + " || echo - )";
  };
  for (const auto& e : escritas) {
    s += remotoSemLink(e.rel);
    s += "[ \"" + idAgora(e.rel) + "\" = " + remotoAspas(e.agora) + " ] || exit 14\n";
    if (e.novo != "-") s += remotoGit({"cat-file", "-e", e.novo}) + " 2>/dev/null || exit 16\n";
  }
  for (const auto& e : escritas) {
    const std::string q = remotoAspas(e.rel);
    if (e.novo == "-") {
      s += "rm -f -- " + q + " || exit 15\n";
    } else {
      const std::string tmp = remotoAspas(e.rel + ".zerezi-" + gkNonce());
      const auto barra = e.rel.rfind('/');
      if (barra != std::string::npos) s += "mkdir -p -- " + remotoAspas(e.rel.substr(0, barra)) + " || exit 15\n";
      s += "( umask 077; " + remotoGit({"cat-file", "blob", e.novo}) + " > " + tmp + " ) || { rm -f " + tmp +
           "; exit 15; }\n";
      char modo[8];
      g_snprintf(modo, sizeof modo, "%o", e.modo.value_or(0644) & 0777);
      s += "chmod " + std::string(modo) + " " + tmp + " && mv -f " + tmp + " " + q + " || { rm -f " + tmp +
           "; exit 15; }\n";
    }
    s += "[ \"" + idAgora(e.rel) + "\" = " + remotoAspas(e.novo) + " ] || exit 15\n";
  }
  return s;
}

std::string remotoRelativo(const std::string& raiz, const std::string& absoluto) {
  return std::filesystem::path(absoluto).lexically_relative(raiz).string();
}

Checkpoints& remotoCofre(Checkpoints* c) { return c ? *c : Checkpoints::instance(); }

} // namespace

std::function<ClienteSsh*()> conexaoSshDaConversa(std::string conversa) {
  return [conversa = std::move(conversa)]() -> ClienteSsh* {
    return clienteSshDaConversa ? clienteSshDaConversa(conversa) : nullptr;
  };
}

base::Tarefa<void> GitCkInterno::gravarRegistroRemoto(S& s, std::string nome, nlohmann::ordered_json mapa) {
  RemotoCtx c{s, projeto(s), remotoRaiz(projeto(s)), validador(s)};
  auto t = c.exigir(c.gravarRegistro(nome, mapa, false));
  co_await std::move(t);
}

// ---- listing ----

base::Tarefa<std::vector<PontoGitProjeto>> GitCkInterno::listarRemoto(S& s) {
  RemotoCtx c{s, projeto(s), remotoRaiz(projeto(s)), validador(s)};
  auto tr = c.repositorio();
  co_await std::move(tr);
  auto tl = c.registros("^[a-f0-9]{64}\\.json$");
  const auto mapa = co_await std::move(tl);
  auto tp = c.publicados(RemotoCtx::pontos(mapa, kRemotoMaxListados));
  auto pontos = co_await std::move(tp);
  std::stable_sort(pontos.begin(), pontos.end(),
                   [](const auto& a, const auto& b) { return gkMsDeIso(a.criadoEm) > gkMsDeIso(b.criadoEm); });
  co_return pontos;
}

// ---- registering ----

base::Tarefa<std::optional<PontoGitProjeto>> GitCkInterno::registrarRemoto(S& s, std::vector<ArquivoDoCheckpoint> dados,
                                                                           std::string descricao, std::string chave,
                                                                           std::string conversa) {
  const Projeto& p = projeto(s);
  RemotoCtx c{s, p, remotoRaiz(p), validador(s)};
  auto tr = c.repositorio();
  const RepositorioGit repo = co_await std::move(tr);
  const std::string zeros(repo.base.size(), '0');
  const std::string id = gkIdDoPonto(conversa, chave);
  auto tt = c.registros("^[a-f0-9]{64}\\.json$");
  const auto mapa = co_await std::move(tt);
  const auto todos = RemotoCtx::pontos(mapa, mapa.size());

  auto guardado = std::find_if(todos.begin(), todos.end(), [&](const auto& x) { return x.id == id; });
  if (guardado != todos.end()) {
    // Resumes a record whose branch move never happened.
    auto tp = c.publicados({*guardado});
    if (!(co_await std::move(tp)).empty()) co_return *guardado;
    std::vector<std::string> rels;
    for (const auto& [caminho, _] : guardado->arquivos) rels.push_back(caminho);
    auto ta = c.arquivos(rels, false);
    const auto atuais = co_await std::move(ta);
    bool valido = guardado->base == repo.base && guardado->branchUsuario == repo.branchUsuario;
    for (const auto& [caminho, h] : guardado->arquivos)
      if (valido) valido = gkHash(atuais.at(caminho).bytes) == h;
    auto tref = c.ref("refs/heads/" + guardado->branch);
    const auto ponta = co_await std::move(tref);
    if (valido) valido = guardado->refExistia ? ponta == guardado->pai : !ponta.has_value();
    if (!valido) gkFalhar("checkpoint_transaction_conflict");
    auto tu = c.exigir(RemotoCtx::conferirHead(repo) +
                       remotoGit({"update-ref", "refs/heads/" + guardado->branch, guardado->commit,
                                  ponta.value_or(zeros)}) +
                       " || exit 4\n");
    co_await std::move(tu);
    co_return *guardado;
  }

  auto tpub = c.publicados(todos);
  const auto publicados = co_await std::move(tpub);
  const std::string ramo = gkRamo(conversa, repo.base, repo.branchUsuario);
  auto tref = c.ref("refs/heads/" + ramo);
  const auto ponta = co_await std::move(tref);
  const std::string pai = ponta.value_or(repo.base);
  std::optional<PontoGitProjeto> anterior;
  if (ponta) {
    for (const auto& x : publicados)
      if (x.branch == ramo && x.commit == pai) anterior = x;
    if (!anterior) gkFalhar("checkpoint_parent_metadata_missing");
  }

  struct Gravado {
    std::string rel;
    std::string esperado;
  };
  std::vector<Gravado> pedidos;
  for (const auto& a : dados) {
    if (!a.foiAlterado() || a.restaurado) continue;
    std::string alvo = a.caminhoDestino.empty() ? a.caminho : a.caminhoDestino;
    if (std::filesystem::path(alvo).is_absolute()) alvo = remotoRelativo(c.raiz, alvo);
    const std::string rel = gkRelativo(alvo);
    if (rel.starts_with(".zerezi/") || rel == ".." || rel.starts_with("../")) continue;
    auto mesmo = std::find_if(pedidos.begin(), pedidos.end(), [&](const auto& g) { return g.rel == rel; });
    if (mesmo != pedidos.end()) pedidos.erase(mesmo);
    pedidos.push_back({rel, a.hashDepois});
  }
  if (pedidos.size() > 100) gkFalhar("checkpoint_file_count_limit");
  if (pedidos.empty()) co_return std::nullopt;
  std::vector<std::string> rels;
  for (const auto& g : pedidos) rels.push_back(g.rel);
  // Each file goes into the host's objects as it is read: the commit below
  // is made of exactly the bytes checked here.
  auto ta = c.arquivos(rels, true);
  const auto atuais = co_await std::move(ta);
  std::size_t total = 0;
  for (const auto& g : pedidos) {
    const auto& a = atuais.at(g.rel);
    if (gkHash(a.bytes) != g.esperado) gkFalhar("checkpoint_changed_since_task");
    total += a.bytes ? a.bytes->size() : 0;
    if (total > 33554432) gkFalhar("checkpoint_total_limit");
    if (a.bytes && gkTemSegredo(*a.bytes)) gkFalhar("sensitive_checkpoint_content");
  }

  PontoGitProjeto novo;
  if (anterior) novo.arquivos = anterior->arquivos;
  for (const auto& g : pedidos) {
    const std::string h = gkHash(atuais.at(g.rel).bytes);
    auto it = std::find_if(novo.arquivos.begin(), novo.arquivos.end(), [&](const auto& e) { return e.first == g.rel; });
    if (it != novo.arquivos.end()) it->second = h;
    else novo.arquivos.emplace_back(g.rel, h);
  }
  if (novo.arquivos.size() > 100) gkFalhar("checkpoint_file_count_limit");
  novo.descricao = gkDescricao(descricao);

  // The commit on a private index in the git folder, gone on the way out.
  std::string sc = "idx=" + remotoAspas(repo.gitDir + "/zerezi-index-" + gkNonce()) +
                   "\ntrap 'rm -f \"$idx\"' EXIT\nexport GIT_INDEX_FILE=\"$idx\"";
  for (const auto& [k, val] : gkAmbiente(""))
    if (k != "GIT_INDEX_FILE") sc += " " + k + "=" + remotoAspas(val);
  sc += "\n" + remotoGit({"read-tree", pai}) + " || exit 4\n";
  for (const auto& g : pedidos) {
    const auto& a = atuais.at(g.rel);
    if (!a.bytes) {
      sc += remotoGit({"update-index", "--force-remove", "--", g.rel}) + " || exit 4\n";
      continue;
    }
    sc += "case \"$(" + remotoGit({"ls-tree", pai, "--", g.rel}) +
          ")\" in 100755\\ *) m=100755 ;; *) m=100644 ;; esac\n" + remotoGit({"update-index", "--add", "--cacheinfo"}) +
          " \"$m\"" + remotoAspas("," + a.blob + "," + g.rel) + " || exit 4\n";
  }
  sc += "t=$(" + remotoGit({"write-tree"}) + ") || exit 4\n" + remotoGit({"commit-tree"}) + " \"$t\" " +
        remotoAspas("-p") + " " + remotoAspas(pai) + " " + remotoAspas("-m") + " " +
        remotoAspas("Zerezi: " + novo.descricao) + " || exit 4\n";
  auto tc = c.exigir(sc);
  novo.commit = gkAparado(co_await std::move(tc));
  if (!gkObjeto(novo.commit)) gkFalhar("git_operation_failed");
  novo.id = id;
  novo.base = repo.base;
  novo.branch = ramo;
  novo.criadoEm = gkAgoraIso();
  novo.branchUsuario = repo.branchUsuario;
  novo.pai = pai;
  novo.refExistia = ponta.has_value();
  // The record first, then HEAD checked and the branch moved from its old value.
  auto tg = c.exigir(c.gravarRegistro(id + ".json", novo.toJson(), true) + RemotoCtx::conferirHead(repo) +
                     remotoGit({"update-ref", "refs/heads/" + ramo, novo.commit, ponta.value_or(zeros)}) +
                     " || exit 4\n");
  co_await std::move(tg);
  co_return novo;
}

// ---- returning ----

base::Tarefa<std::optional<CheckpointDoTurno>> GitCkInterno::voltarRemoto(S& s, PontoGitProjeto alvoDado) {
  const Projeto& p = projeto(s);
  const auto v = validador(s);
  RemotoCtx c{s, p, remotoRaiz(p), v};
  auto tr = c.repositorio();
  const RepositorioGit repo = co_await std::move(tr);
  auto tt = c.registros("^[a-f0-9]{64}\\.json$");
  const auto mapa = co_await std::move(tt);
  auto tpub = c.publicados(RemotoCtx::pontos(mapa, mapa.size()));
  const auto todos = co_await std::move(tpub);
  const auto achado = std::find_if(todos.begin(), todos.end(), [&](const auto& x) { return x.id == alvoDado.id; });
  if (achado == todos.end() || achado->commit != alvoDado.commit) gkFalhar("unknown_checkpoint");
  const PontoGitProjeto alvo = *achado;
  auto tp = c.ref("refs/heads/" + alvo.branch);
  const auto ponta = co_await std::move(tp);
  std::optional<PontoGitProjeto> atual;
  for (const auto& x : todos)
    if (ponta && x.branch == alvo.branch && x.commit == *ponta) atual = x;
  if (!atual) gkFalhar("checkpoint_base_changed");
  if (repo.base != alvo.base || repo.branchUsuario != alvo.branchUsuario) gkFalhar("checkpoint_base_changed");

  std::vector<std::string> caminhos;
  for (const auto& [x, _] : atual->arquivos) caminhos.push_back(gkRelativo(x));
  for (const auto& [x, _] : alvo.arquivos)
    if (std::find(caminhos.begin(), caminhos.end(), gkRelativo(x)) == caminhos.end()) caminhos.push_back(gkRelativo(x));
  {
    std::vector<std::string> args = {"diff", "--no-ext-diff", "--no-textconv", "--quiet", atual->commit, alvo.commit,
                                     "--"};
    args.insert(args.end(), caminhos.begin(), caminhos.end());
    auto td = c.rodar("[ -z \"$(" + remotoGit({"diff", "--no-ext-diff", "--no-textconv", "--cached", "--name-only"}) +
                      ")\" ] || exit 12\n" + remotoGit(args) + "\n");
    const SaidaDaExecucao d = co_await std::move(td);
    if (d.status == 12) gkFalhar("user_index_not_clean");
    if (d.status == 0) co_return std::nullopt;
    if (d.status != 1) gkFalhar("git_operation_failed");
  }

  // The files now (written into the host's objects, for the undo) and as
  // the checkpoint holds them, each checked against its record.
  auto ta = c.arquivos(caminhos, true);
  const auto agora = co_await std::move(ta);
  auto tn = c.noCommit(alvo.commit, caminhos);
  const auto destino = co_await std::move(tn);
  for (const auto& rel : caminhos) {
    if (gkHash(agora.at(rel).bytes) != atual->hashDe(rel).value_or("-")) gkFalhar("checkpoint_changed_since_task");
    const auto& d = destino.at(rel);
    if (gkHash(d.bytes) != alvo.hashDe(rel).value_or(gkHash(d.bytes))) gkFalhar("checkpoint_blob_mismatch");
  }

  Checkpoints& cofre = remotoCofre(GitCkInterno::cofre(s));
  const std::string id = "voltar-" + gkNonce();
  std::optional<CheckpointDoTurno> backup;
  std::map<std::string, int> modos;
  std::vector<RemotoEscrita> escritas;
  for (const auto& rel : caminhos) {
    const std::string absoluto = gkJuntar(c.raiz, rel);
    const auto& a = agora.at(rel);
    const auto& d = destino.at(rel);
    OpcoesDeGuarda guarda;
    if (a.bytes) {
      modos[absoluto] = a.modo;
      guarda.modoAntesPosix = a.modo;
    }
    guarda.contexto = v;
    auto tg = cofre.guardarAntes(backup, a.bytes.value_or(BytesGk{}), absoluto, a.bytes.has_value(), id, guarda);
    backup = co_await std::move(tg);
    validar(s);
    std::optional<int> novos;
    if (!d.bytes) {
      cofre.guardarAusenciaDepois(*backup, absoluto, v);
    } else {
      const int base = a.bytes ? a.modo : 0644;
      novos = d.modo == 0755 ? (base | 0111) : (base & ~0111);
    }
    for (auto& e : backup->arquivos)
      if (e.caminho == absoluto) {
        e.hashDepois = gkHash(d.bytes);
        e.modoDepoisPosix = novos;
      }
    escritas.push_back({rel, a.blob, d.blob, novos});
  }
  GitCkInterno::modos(s, id) = modos;
  auto sb = salvarBackup(s, *backup);
  co_await std::move(sb);
  auto te = c.exigir(remotoEscrever(repo, escritas, true));
  co_await std::move(te);
  co_return backup;
}

// ---- backups of returns ----

base::Tarefa<std::vector<CheckpointDoTurno>> GitCkInterno::backupsRemotos(S& s) {
  RemotoCtx c{s, projeto(s), remotoRaiz(projeto(s)), validador(s)};
  auto tr = c.repositorio();
  co_await std::move(tr);
  auto tl = c.registros("^backup-voltar-[0-9]+-[0-9]+\\.json$");
  const auto mapa = co_await std::move(tl);
  std::vector<CheckpointDoTurno> r;
  for (const auto& [_, bytes] : mapa)
    if (auto b = backupDoRegistro(s, bytes)) r.push_back(std::move(*b));
  std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.criadoEm > b.criadoEm; });
  if (r.size() > 40) r.resize(40);
  co_return r;
}

base::Tarefa<ResultadoDeRestauracao> GitCkInterno::restaurarBackupRemoto(S& s, CheckpointDoTurno dado) {
  const Projeto& p = projeto(s);
  const auto v = validador(s);
  RemotoCtx c{s, p, remotoRaiz(p), v};
  auto tr = c.repositorio();
  const RepositorioGit repo = co_await std::move(tr);
  auto tl = backupsRemotos(s);
  auto lista = co_await std::move(tl);
  auto it = std::find_if(lista.begin(), lista.end(), [&](const auto& b) { return b.id == dado.id; });
  if (it == lista.end()) gkFalhar("unknown_checkpoint_backup");
  CheckpointDoTurno backup = std::move(*it);
  const auto modos = GitCkInterno::modos(s, backup.id);

  std::vector<std::string> rels;
  for (const auto& a : backup.arquivos)
    if (!a.restaurado) rels.push_back(gkRelativo(remotoRelativo(c.raiz, a.caminho)));
  auto ta = c.arquivos(rels, false);
  const auto agora = co_await std::move(ta);
  ResultadoDeRestauracao resultado;
  std::vector<RemotoEscrita> escritas;
  Checkpoints& cofre = remotoCofre(GitCkInterno::cofre(s));
  // Everything checked before anything is written: each file as the return
  // left it, each saved copy passing its hash.
  for (const auto& a : backup.arquivos) {
    if (a.restaurado) continue;
    const std::string rel = gkRelativo(remotoRelativo(c.raiz, a.caminho));
    const auto& atual = agora.at(rel);
    if (gkHash(atual.bytes) != a.hashDepois) {
      resultado.conflitos.push_back(a.caminho);
      continue;
    }
    std::optional<BytesGk> antes;
    if (a.existia) {
      try {
        auto tc = cofre.antes(a, v);
        antes = co_await std::move(tc);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception&) {
        gkFalhar("checkpoint_blob_mismatch");
      }
    }
    std::optional<int> modo = a.modoAntesPosix;
    if (const auto m = modos.find(a.caminho); m != modos.end()) modo = m->second;
    escritas.push_back({rel, atual.blob, remotoIdDoBlob(antes, repo.base.size()), modo});
  }
  if (!resultado.conflitos.empty()) co_return resultado;
  auto te = c.exigir(remotoEscrever(repo, escritas, false));
  co_await std::move(te);
  for (auto& a : backup.arquivos) {
    if (a.restaurado) continue;
    a.restaurado = true;
    resultado.restaurados.push_back(a.caminho);
  }
  backup.estado = "restaurado";
  backup.restauradoEm =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  auto sb = salvarBackup(s, backup);
  co_await std::move(sb);
  co_return resultado;
}

} // namespace zerezi
