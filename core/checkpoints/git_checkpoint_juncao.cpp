// Joining a task branch into the person's branch, the conversion policy its
// blobs are made under, and the recovery of a join that was interrupted.
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <system_error>

#include "core/checkpoints/git_checkpoint_privado.hpp"

namespace zerezi {

using namespace git_ck;

namespace {

const std::vector<std::string> kJuncaoAtributos = {"text", "eol", "crlf", "ident", "filter", "working-tree-encoding"};

std::string juncaoTexto(const BytesGk& b) { return std::string(b.begin(), b.end()); }
// Without the copy an optional would make of megabytes of index.
std::string juncaoHash(const BytesGk& b) {
  return gkSha256(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// The part before the tab of one NUL-terminated record for exactly `caminho`.
std::optional<std::string> juncaoRegistroLiteral(const std::string& saida, const std::string& caminho) {
  if (saida.empty()) return std::nullopt;
  const auto nul = saida.find('\0');
  if (nul == std::string::npos || nul + 1 != saida.size()) gkFalhar("checkpoint_conversion_entry");
  const std::string registro = saida.substr(0, nul);
  const auto tab = registro.find('\t');
  if (tab == std::string::npos || registro.substr(tab + 1) != caminho) gkFalhar("checkpoint_conversion_entry");
  return registro.substr(0, tab);
}

// The part before the tab of each NUL-terminated record, by its path; a
// path listed twice (a conflict's stages) or a record without a tab is refused.
std::map<std::string, std::string> juncaoRegistros(const std::string& saida) {
  std::map<std::string, std::string> r;
  for (std::size_t i = 0; i < saida.size();) {
    const auto nul = saida.find('\0', i);
    if (nul == std::string::npos) gkFalhar("checkpoint_conversion_entry");
    const std::string registro = saida.substr(i, nul - i);
    i = nul + 1;
    const auto tab = registro.find('\t');
    if (tab == std::string::npos || !r.emplace(registro.substr(tab + 1), registro.substr(0, tab)).second)
      gkFalhar("checkpoint_conversion_entry");
  }
  return r;
}

// Writes the bytes into the held lock file and puts it in place of the index.
void juncaoGravarTrava(const std::string& trava, const BytesGk& bytes) {
  const int fd = ::open(trava.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), trava);
  std::size_t feito = 0;
  while (feito < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      throw std::system_error(e, std::generic_category(), trava);
    }
    feito += static_cast<std::size_t>(n);
  }
  const int sincronizou = ::fsync(fd);
  const int e = errno;
  ::close(fd);
  if (sincronizou != 0) throw std::system_error(e, std::generic_category(), trava);
}

struct JuncaoApagar {
  std::string caminho;
  ~JuncaoApagar() {
    try {
      if (!caminho.empty()) gkRemoverAdmin(caminho);
    } catch (...) {
    }
  }
};

} // namespace

// ---- conversion policy ----

base::Tarefa<PoliticaDeConversao> GitCkInterno::politicaConversao(S& s, std::vector<std::string> caminhos) {
  PoliticaDeConversao r;
  r.config = nlohmann::ordered_json::object();
  const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> chaves = {
      {"core.autocrlf", "false", {"true", "false", "input"}},
      {"core.eol", "native", {"native", "lf", "crlf"}},
      {"core.safecrlf", "false", {"true", "false", "warn"}}};
  for (const auto& [chave, padrao, aceitos] : chaves) {
    std::vector<std::string> args = {"config", "--null"};
    if (chave != "core.eol") args.emplace_back("--type=bool-or-str");
    args.emplace_back("--get");
    args.push_back(chave);
    auto t = gitDoProjeto(s, std::move(args));
    const auto lido = co_await std::move(t);
    std::string valor = padrao;
    if (lido.status == 0) {
      valor = lido.saida;
      if (!valor.empty() && valor.back() == '\0') valor.pop_back();
      for (auto& c : valor) c = static_cast<char>(g_ascii_tolower(c));
      if (std::find(aceitos.begin(), aceitos.end(), valor) == aceitos.end()) gkFalhar("checkpoint_conversion_config");
    } else if (lido.status != 1) {
      gkFalhar("checkpoint_conversion_config");
    }
    r.config[chave] = valor;
  }
  std::vector<std::string> args = {"check-attr", "-z"};
  args.insert(args.end(), kJuncaoAtributos.begin(), kJuncaoAtributos.end());
  args.emplace_back("--");
  args.insert(args.end(), caminhos.begin(), caminhos.end());
  auto t = gitDoProjeto(s, std::move(args));
  const auto attr = co_await std::move(t);
  if (attr.status != 0 || attr.saida.empty() || attr.saida.back() != '\0') gkFalhar("checkpoint_conversion_attributes");
  std::vector<std::string> campos;
  std::size_t inicio = 0;
  while (inicio < attr.saida.size()) {
    const auto fim = attr.saida.find('\0', inicio);
    campos.push_back(attr.saida.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  if (campos.size() != kJuncaoAtributos.size() * caminhos.size() * 3) gkFalhar("checkpoint_conversion_attributes");
  static const std::map<std::string, std::vector<std::string>> kAceitos = {
      {"text", {"set", "unset", "unspecified", "auto"}},   {"eol", {"lf", "crlf", "unset", "unspecified"}},
      {"crlf", {"set", "unset", "unspecified", "input"}},  {"ident", {"set", "unset", "unspecified"}},
      {"filter", {"unset", "unspecified"}},                {"working-tree-encoding", {"unset", "unspecified"}}};
  r.attrs = nlohmann::ordered_json::object();
  for (const auto& c : caminhos) r.attrs[c] = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < campos.size(); i += 3) {
    const std::string& caminho = campos[i];
    const std::string& nome = campos[i + 1];
    const std::string& valor = campos[i + 2];
    if (std::find(caminhos.begin(), caminhos.end(), caminho) == caminhos.end() || !kAceitos.count(nome) ||
        r.attrs[caminho].contains(nome))
      gkFalhar("checkpoint_conversion_attributes");
    const auto& aceitos = kAceitos.at(nome);
    if (std::find(aceitos.begin(), aceitos.end(), valor) == aceitos.end()) {
      if (nome == "filter") gkFalhar("checkpoint_external_filter");
      if (nome == "working-tree-encoding") gkFalhar("checkpoint_encoding_unsupported");
      gkFalhar("checkpoint_conversion_attributes");
    }
    r.attrs[caminho][nome] = valor;
  }
  r.assinatura = gkSha256(nlohmann::ordered_json::array({r.config, r.attrs}).dump());
  co_return r;
}

// ---- index canonicalisation ----

base::Tarefa<void> GitCkInterno::canonizarIndice(S& s, RepositorioGit repo, PontoGitProjeto ponto,
                                                 std::string indice, PoliticaDeConversao politica) {
  static const std::regex kEntrada("^(100644|100755) (?:[a-f0-9]{40}|[a-f0-9]{64}) 0$");
  static const std::regex kNaBase("^(100644|100755) blob ((?:[a-f0-9]{40}|[a-f0-9]{64}))$");
  const Projeto& p = projeto(s);
  const auto v = validador(s);
  const std::string pasta = repo.gitDir + "/zerezi-canon-" + gkNonce();
  std::vector<std::string> arquivos;
  std::vector<std::string> pastas;
  std::exception_ptr erro;
  try {
    gkCriarPasta(pasta, v);
    pastas.push_back(pasta);
    for (const char* sub : {"objects", "refs", "work"}) {
      gkCriarPasta(pasta + "/" + sub, v);
      pastas.push_back(pasta + "/" + sub);
    }
    const bool sha256 = repo.base.size() == 64;
    const auto& c = politica.config;
    std::string config = "[core]\nrepositoryformatversion = " + std::string(sha256 ? "1" : "0") +
                         "\nbare = false\nfilemode = false\nautocrlf = " + c["core.autocrlf"].get<std::string>() +
                         "\neol = " + c["core.eol"].get<std::string>() +
                         "\nsafecrlf = " + c["core.safecrlf"].get<std::string>() + "\n";
    if (sha256) config += "[extensions]\nobjectFormat = sha256\n";
    for (const auto& [nome, conteudo] : std::vector<std::pair<std::string, std::string>>{
             {"HEAD", "ref: refs/heads/zerezi-canon\n"}, {"vazio", ""}, {"config", config}}) {
      arquivos.push_back(pasta + "/" + nome);
      gkCriarAdmin(pasta + "/" + nome, conteudo, v);
    }
    arquivos.push_back(pasta + "/index");
    arquivos.push_back(pasta + "/index.lock");
    const std::string vazio = pasta + "/vazio";
    AmbienteGk rascunho = gkAmbiente(pasta + "/index");
    for (const auto& par : AmbienteGk{{"GIT_DIR", pasta},
                                   {"GIT_COMMON_DIR", pasta},
                                   {"GIT_WORK_TREE", pasta + "/work"},
                                   {"GIT_OBJECT_DIRECTORY", repo.gitCommonDir + "/objects"},
                                   {"GIT_CONFIG_NOSYSTEM", "1"},
                                   {"GIT_CONFIG_SYSTEM", vazio},
                                   {"GIT_CONFIG_GLOBAL", vazio},
                                   {"GIT_ATTR_NOSYSTEM", "1"}})
      rascunho.push_back(par);
    auto comando = [&](std::vector<std::string> resto) {
      std::vector<std::string> a = {"-C", pasta + "/work", "-c", "core.attributesFile=" + vazio, "-c", "gc.auto=0",
                                    "-c", "maintenance.auto=false"};
      a.insert(a.end(), resto.begin(), resto.end());
      return a;
    };
    AmbienteGk doJuntado = gkAmbiente(indice);
    doJuntado.emplace_back("GIT_LITERAL_PATHSPECS", "1");
    bool escritos = false;
    // The join index is listed and written once for all the paths, not once
    // a path: at a project's size each is a read or a rewrite of megabytes.
    std::vector<std::string> lsArgs = {"ls-files", "--stage", "-z", "--"};
    for (const auto& [caminho, hash] : ponto.arquivos)
      if (hash != "-") lsArgs.push_back(caminho);
    std::map<std::string, std::string> entradas;
    if (lsArgs.size() > 4) {
      auto ls = gkGit(p, std::move(lsArgs), doJuntado, std::nullopt, kGkTetoListagem);
      const auto listados = co_await std::move(ls);
      if (listados.status != 0) gkFalhar("git_operation_failed");
      entradas = juncaoRegistros(listados.saida);
    }
    std::string novasEntradas;
    for (const auto& [caminho, hash] : ponto.arquivos) {
      if (hash == "-") continue;
      const auto bytes = gkLer(p, caminho, kGkTetoArquivo, v);
      if (gkHash(bytes) != hash) gkFalhar("checkpoint_changed_since_task");
      const auto achado = entradas.find(caminho);
      const std::optional<std::string> registro =
          achado == entradas.end() ? std::nullopt : std::optional<std::string>(achado->second);
      if (!registro || !std::regex_match(*registro, kEntrada)) gkFalhar("checkpoint_mode_unsupported");
      const std::string modo = registro->substr(0, 6);
      std::string tokens = "payload";
      for (const auto& [nome, valor] : politica.attrs[caminho].items()) {
        const std::string val = valor.get<std::string>();
        if (val == "unspecified") continue;
        tokens += " " + (val == "set" ? nome : val == "unset" ? "-" + nome : nome + "=" + val);
      }
      if (escritos) {
        gkRemoverAdmin(pasta + "/work/.gitattributes");
        gkRemoverAdmin(pasta + "/work/payload");
      }
      arquivos.push_back(pasta + "/work/.gitattributes");
      gkCriarAdmin(pasta + "/work/.gitattributes", tokens + "\n", v);
      arquivos.push_back(pasta + "/work/payload");
      gkCriarAdmin(pasta + "/work/payload", juncaoTexto(*bytes), v);
      escritos = true;
      gkRemoverAdmin(pasta + "/index");
      auto lsb = gkGit(p, {"ls-tree", "-z", repo.base, "--", caminho}, {{"GIT_LITERAL_PATHSPECS", "1"}});
      const auto naBase = co_await std::move(lsb);
      if (naBase.status != 0) gkFalhar("git_operation_failed");
      std::smatch m;
      const auto anterior = juncaoRegistroLiteral(naBase.saida, caminho);
      if (anterior && std::regex_match(*anterior, m, kNaBase)) {
        auto semente = gkTexto(p, comando({"update-index", "--add", "--cacheinfo",
                                           m[1].str() + "," + m[2].str() + ",payload"}),
                               rascunho);
        co_await std::move(semente);
      }
      auto add = gkTexto(p, comando({"add", "--", "payload"}), rascunho);
      co_await std::move(add);
      auto rp = gkTexto(p, comando({"rev-parse", ":payload"}), rascunho);
      const std::string blob = co_await std::move(rp);
      if (!gkObjeto(blob)) gkFalhar("checkpoint_conversion_blob");
      novasEntradas += modo + " " + blob + "\t" + caminho + std::string(1, '\0');
    }
    if (!novasEntradas.empty()) {
      auto ui = gkTexto(p, {"update-index", "-z", "--index-info"}, gkAmbiente(indice), novasEntradas);
      co_await std::move(ui);
    }
  } catch (...) {
    erro = std::current_exception();
  }
  // Removed on success and failure alike; a folder left non-empty fails here.
  for (auto it = arquivos.rbegin(); it != arquivos.rend(); ++it) gkRemoverAdmin(*it);
  for (auto it = pastas.rbegin(); it != pastas.rend(); ++it) {
    if (*it == pasta + "/objects" || *it == pasta + "/refs") {
      std::error_code ec;
      // git may leave empty folders of its own there.
      for (auto& d : std::filesystem::directory_iterator(*it, ec))
        if (d.is_directory() && std::filesystem::is_empty(d.path())) std::filesystem::remove(d.path(), ec);
    }
    if (::rmdir(it->c_str()) != 0 && errno != ENOENT)
      throw std::system_error(errno, std::generic_category(), *it);
  }
  if (erro) std::rethrow_exception(erro);
}

// ---- joining ----

base::Tarefa<void> CheckpointsGitProjeto::juntar(PontoGitProjeto ponto, bool confirmado) {
  using I = GitCkInterno;
  I::escrita(*this, confirmado);
  auto rec = recuperarIntegracao(ponto, confirmado);
  if (co_await std::move(rec)) co_return;
  std::function<base::Tarefa<void>()> acao = [this, ponto, confirmado]() -> base::Tarefa<void> {
    I::escrita(*this, confirmado);
    if (projeto_->remoto()) {
      auto remoto = I::juntarRemoto(*this, ponto);
      co_await std::move(remoto);
      co_return;
    }
    const Projeto& p = *projeto_;
    const auto v = I::validador(*this);
    auto tr = I::raiz(*this);
    const RepositorioGit repo = co_await std::move(tr);
    auto tc = I::conhecido(*this, ponto);
    const PontoGitProjeto guardado = co_await std::move(tc);
    if (guardado.base != repo.base || guardado.branchUsuario != repo.branchUsuario) gkFalhar("checkpoint_base_changed");
    auto tp = I::ref(*this, "refs/heads/" + guardado.branch);
    if (co_await std::move(tp) != guardado.commit) gkFalhar("checkpoint_not_latest");
    auto conferirArquivos = [&] {
      for (const auto& [caminho, hash] : guardado.arquivos)
        if (gkHash(gkLer(p, caminho, kGkTetoArquivo, v)) != hash) gkFalhar("checkpoint_changed_since_task");
    };
    conferirArquivos();
    std::vector<std::string> caminhos;
    for (const auto& [caminho, _] : guardado.arquivos) caminhos.push_back(caminho);
    auto tpol = I::politicaConversao(*this, caminhos);
    const PoliticaDeConversao politica = co_await std::move(tpol);

    TravasDoGit travas(repo.gitDir, v);
    I::passo(*this, "travas");
    auto ch = I::conferirHead(*this, repo);
    co_await std::move(ch);
    auto td = gkIndicePreparado(p);
    if (co_await std::move(td)) gkFalhar("user_index_not_clean");

    // The join index starts as a copy of the person's (held under the lock)
    // read back to the base tree: its entries are the base's, and every file
    // the join leaves alone keeps its stat data, so the person's next git
    // command does not hash the whole work tree again.
    const BytesGk antes = gkLerAdmin(repo.gitDir + "/index", v);
    JuncaoApagar indiceDaJuncao{repo.gitDir + "/zerezi-join-" + gkNonce()};
    gkCriarAdmin(indiceDaJuncao.caminho, juncaoTexto(antes), v);
    const AmbienteGk amb = gkAmbiente(indiceDaJuncao.caminho);
    auto rt = gkTexto(p, {"read-tree", "-m", repo.base}, amb);
    co_await std::move(rt);
    std::vector<std::string> diff = {"diff", "--no-ext-diff", "--no-textconv", "--binary", guardado.base,
                                     guardado.commit, "--"};
    diff.insert(diff.end(), caminhos.begin(), caminhos.end());
    auto tpatch = gkGit(p, diff, {}, std::nullopt, kGkTetoPatch);
    const auto patch = co_await std::move(tpatch);
    if (patch.status != 0) gkFalhar("git_operation_failed");
    if (gkAparado(patch.saida).empty()) co_return;
    auto ap = gkTexto(p, {"apply", "--cached", "--binary", "-"}, amb, patch.saida);
    co_await std::move(ap);
    auto canon = I::canonizarIndice(*this, repo, guardado, indiceDaJuncao.caminho, politica);
    co_await std::move(canon);
    auto wt = gkTexto(p, {"write-tree"}, amb);
    const std::string arvore = co_await std::move(wt);
    auto ct = gkTexto(p, {"commit-tree", arvore, "-p", repo.base, "-m", "Zerezi: " + guardado.descricao}, amb);
    const std::string novo = co_await std::move(ct);

    const std::string tx = repo.gitDir + "/zerezi-tx-" + gkNonce();
    gkCriarPasta(tx, v);
    gkCriarAdmin(tx + "/HEAD", repo.base + "\n", v);
    gkCriarAdmin(tx + "/commondir", repo.gitCommonDir + "\n", v);
    AmbienteGk mover = amb;
    mover.emplace_back("GIT_DIR", tx);
    mover.emplace_back("GIT_COMMON_DIR", repo.gitCommonDir);
    mover.emplace_back("GIT_WORK_TREE", p.caminho);
    const BytesGk depois = gkLerAdmin(indiceDaJuncao.caminho, v);
    gkCriarAdmin(tx + "/index-anterior", juncaoTexto(antes), v);
    gkCriarAdmin(tx + "/index-proximo", juncaoTexto(depois), v);
    const std::string relRegistro = std::string(kGkPastaRegistros) + "/integracao-" + guardado.id + ".json";
    nlohmann::ordered_json registro = {{"projeto", p.identidadeNoCatalogo()},
                                       {"branchUsuario", repo.branchUsuario},
                                       {"base", repo.base},
                                       {"commit", novo},
                                       {"admin", tx},
                                       {"hashIndiceAntes", gkHash(antes)},
                                       {"hashIndiceDepois", gkHash(depois)}};
    auto js = I::json(*this, relRegistro, registro, false);
    co_await std::move(js);
    I::passo(*this, "registro_gravado");
    auto tpol2 = I::politicaConversao(*this, caminhos);
    if ((co_await std::move(tpol2)).assinatura != politica.assinatura) gkFalhar("checkpoint_conversion_changed");
    conferirArquivos();
    auto ur = gkTexto(p, {"update-ref", repo.branchUsuario, novo, repo.base}, mover);
    co_await std::move(ur);
    I::passo(*this, "ramo_movido");
    std::exception_ptr falhaDoIndice;
    try {
      I::validar(*this);
      juncaoGravarTrava(repo.gitDir + "/index.lock", depois);
      gkRenomearAdmin(repo.gitDir + "/index.lock", repo.gitDir + "/index", v);
      travas.indice = false;
    } catch (...) {
      falhaDoIndice = std::current_exception();
    }
    if (falhaDoIndice) {
      // The index is still the person's: the branch goes back to where it was.
      bool voltar = false;
      try {
        voltar = gkHash(gkLerAdmin(repo.gitDir + "/index", {})) == gkHash(antes);
      } catch (...) {
      }
      if (voltar) {
        auto desfaz = gkGit(p, {"update-ref", repo.branchUsuario, repo.base, novo}, mover);
        co_await std::move(desfaz);
      }
      std::rethrow_exception(falhaDoIndice);
    }
    I::passo(*this, "indice_trocado");
    nlohmann::ordered_json concluido = {{"projeto", p.identidadeNoCatalogo()},
                                        {"branchUsuario", repo.branchUsuario},
                                        {"base", repo.base},
                                        {"commit", novo},
                                        {"concluida", true},
                                        {"admin", tx}};
    auto jc = I::json(*this, relRegistro, concluido, false);
    co_await std::move(jc);
  };
  auto t = GitCkInterno::exclusivo<void>(*this, std::move(acao));
  co_await std::move(t);
}

// ---- recovery ----

base::Tarefa<bool> CheckpointsGitProjeto::recuperarIntegracao(PontoGitProjeto ponto, bool confirmado) {
  GitCkInterno::escrita(*this, confirmado);
  std::function<base::Tarefa<bool>()> acao = [this, ponto, confirmado]() -> base::Tarefa<bool> {
    auto t = GitCkInterno::recuperarNaFila(*this, ponto, confirmado);
    co_return co_await std::move(t);
  };
  auto t = GitCkInterno::exclusivo<bool>(*this, std::move(acao));
  co_return co_await std::move(t);
}

base::Tarefa<std::vector<IntegracaoInterrompida>> CheckpointsGitProjeto::integracoesInterrompidas(
    std::optional<std::vector<PontoGitProjeto>> listados) {
  const Projeto& p = *projeto_;
  const auto v = GitCkInterno::validador(*this);
  if (!listados) {
    auto tl = listar();
    listados = co_await std::move(tl);
  }
  const std::vector<PontoGitProjeto> pontos = std::move(*listados);
  std::vector<IntegracaoInterrompida> r;
  std::optional<RepositorioGit> repo;
  for (const auto& ponto : pontos) {
    if (!gkId64(ponto.id)) continue;
    auto tb = GitCkInterno::registroDaJuncao(*this, ponto.id);
    const auto bytes = co_await std::move(tb);
    if (!bytes) continue;
    const auto registro = nlohmann::ordered_json::parse(juncaoTexto(*bytes), nullptr, false);
    // One that cannot be read is left to recovery, which refuses it in words.
    if (!registro.is_object()) continue;
    auto campo = [&](const char* k) {
      return registro.contains(k) && registro[k].is_string() ? registro[k].get<std::string>() : std::string();
    };
    if (campo("projeto") != p.identidadeNoCatalogo()) continue;
    if (registro.contains("concluida") && registro["concluida"] == true) continue;
    if (!repo && p.remoto()) {
      auto th = GitCkInterno::gitDoProjeto(*this, {"rev-parse", "--verify", "HEAD^{commit}"});
      const auto head = co_await std::move(th);
      if (head.status != 0) gkFalhar("git_operation_failed");
      repo = RepositorioGit{};
      repo->base = gkAparado(head.saida);
    }
    if (!repo) {
      auto tr = GitCkInterno::raiz(*this);
      repo = co_await std::move(tr);
    }
    const auto commit = campo("commit");
    r.push_back({ponto, !commit.empty() && repo->base == commit});
  }
  co_return r;
}

base::Tarefa<bool> GitCkInterno::recuperarNaFila(S& s, PontoGitProjeto ponto, bool confirmado) {
  static const std::regex kAdmin("^zerezi-tx-[0-9]+-[0-9]+$");
  escrita(s, confirmado);
  const Projeto& p = projeto(s);
  const auto v = validador(s);
  if (!gkId64(ponto.id)) gkFormato("invalid_checkpoint");
  const std::string rel = std::string(kGkPastaRegistros) + "/integracao-" + ponto.id + ".json";
  auto tb = registroDaJuncao(s, ponto.id);
  const auto bytes = co_await std::move(tb);
  if (!bytes) co_return false;
  const std::string texto = juncaoTexto(*bytes);
  if (!g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr))
    gkFalhar("invalid_checkpoint_transaction");
  auto registro = nlohmann::ordered_json::parse(texto, nullptr, false);
  if (registro.is_discarded() || !registro.is_object()) gkFalhar("invalid_checkpoint_transaction");
  auto campo = [&](const char* k) {
    return registro.contains(k) && registro[k].is_string() ? registro[k].get<std::string>() : std::string();
  };
  if (campo("projeto") != p.identidadeNoCatalogo()) gkFalhar("invalid_checkpoint_transaction");
  if (registro.contains("concluida") && registro["concluida"] == true) co_return false;
  if (p.remoto()) {
    auto remoto = recuperarRemoto(s, ponto, registro);
    co_return co_await std::move(remoto);
  }
  auto tr = raiz(s);
  const RepositorioGit repo = co_await std::move(tr);
  auto tc = conhecido(s, ponto);
  const PontoGitProjeto guardado = co_await std::move(tc);
  const std::string admin = campo("admin"), base = campo("base"), commit = campo("commit");
  const std::filesystem::path caminhoAdmin(admin);
  if (caminhoAdmin.parent_path().string() != repo.gitDir ||
      !std::regex_match(caminhoAdmin.filename().string(), kAdmin) || campo("branchUsuario") != repo.branchUsuario ||
      repo.branchUsuario != guardado.branchUsuario || base != guardado.base || !gkObjeto(commit) ||
      (repo.base != base && repo.base != commit))
    gkFalhar("checkpoint_transaction_conflict");
  struct stat st {};
  if (::lstat(admin.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) gkFalhar("checkpoint_symlink");

  TravasDoGit travas(repo.gitDir, v);
  auto ch = conferirHead(s, repo);
  co_await std::move(ch);
  const BytesGk anterior = gkLerAdmin(admin + "/index-anterior", v);
  const BytesGk proximo = gkLerAdmin(admin + "/index-proximo", v);
  // Each copy is hashed once: at a project's size an index is megabytes.
  const std::string hashAntes = juncaoHash(anterior), hashDepois = juncaoHash(proximo);
  if (hashAntes != campo("hashIndiceAntes") || hashDepois != campo("hashIndiceDepois"))
    gkFalhar("checkpoint_transaction_conflict");
  // The person's index is compared by its entries: git rewrites the file for
  // stat data alone (a status after the crash), which proves nothing either
  // way. The same bytes need no listing; a listing is as long as its index,
  // and the new index is listed only when the old one's entries differ.
  const std::string hashAgora = juncaoHash(gkLerAdmin(repo.gitDir + "/index", v));
  std::string atual = hashAgora == hashAntes || hashAgora == hashDepois ? hashAgora : "";
  if (atual.empty()) {
    auto entradas = [&](std::string indice) -> base::Tarefa<std::string> {
      auto t = gkTexto(p, {"ls-files", "--stage", "-z"}, {{"GIT_INDEX_FILE", indice}}, std::nullopt, kGkTetoListagem);
      co_return co_await std::move(t);
    };
    auto te0 = entradas(repo.gitDir + "/index");
    const std::string agora = co_await std::move(te0);
    auto te1 = entradas(admin + "/index-anterior");
    if (agora == co_await std::move(te1)) {
      atual = hashAntes;
    } else {
      auto te2 = entradas(admin + "/index-proximo");
      if (agora == co_await std::move(te2)) atual = hashDepois;
    }
  }
  if (repo.base == base) {
    // The branch never moved: the join is called off.
    if (atual != hashAntes) gkFalhar("checkpoint_transaction_conflict");
    registro["concluida"] = true;
    registro["cancelada"] = true;
    auto js = json(s, rel, registro, false);
    co_await std::move(js);
    co_return false;
  }
  if (atual != hashAntes && atual != hashDepois) gkFalhar("checkpoint_transaction_conflict");
  auto ta = gkTexto(p, {"rev-parse", commit + "^{tree}"});
  const std::string arvore = co_await std::move(ta);
  // git may rewrite an index it reads a tree from: the saved copy stays as it was.
  JuncaoApagar conferencia{repo.gitDir + "/zerezi-recovery-" + gkNonce()};
  gkCriarAdmin(conferencia.caminho, juncaoTexto(proximo), v);
  auto tw = gkTexto(p, {"write-tree"}, gkAmbiente(conferencia.caminho));
  if (co_await std::move(tw) != arvore) gkFalhar("checkpoint_transaction_conflict");
  if (atual == hashAntes) {
    validar(s);
    const std::string copia = repo.gitDir + "/zerezi-recovery-" + gkNonce();
    gkCriarAdmin(copia, juncaoTexto(proximo), v);
    try {
      gkRenomearAdmin(copia, repo.gitDir + "/index", v);
    } catch (...) {
      gkRemoverAdmin(copia);
      throw;
    }
  }
  registro["concluida"] = true;
  auto js = json(s, rel, registro, false);
  co_await std::move(js);
  co_return true;
}

} // namespace zerezi
