// Joining a checkpoint's branch into the person's branch on an SSH host, and
// recovering a join an interruption left half done. The person's index and
// branch move only under git's locks, through a transaction folder that
// keeps the index as it was.
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "core/checkpoints/git_checkpoint_privado.hpp"
#include "core/checkpoints/git_checkpoint_remoto_privado.hpp"

namespace zerezi {

using namespace git_ck;

namespace {

// The SHA-256 of a file on the host, as `$<variavel>`; exit 4 without a tool for it.
std::string remotoSha256(const std::string& variavel, const std::string& arquivo) {
  return variavel + "=$( { sha256sum < " + arquivo + " || shasum -a 256 < " + arquivo +
         "; } 2>/dev/null | cut -c1-64)\ncase \"$" + variavel +
         "\" in *[!0-9a-f]*|'') exit 4 ;; esac\n[ ${#" + variavel + "} -eq 64 ] || exit 4\n";
}

// The entries of an index file, as one git id, in `$<variavel>`.
std::string remotoEntradas(const std::string& variavel, const std::string& indice) {
  return variavel + "=$(GIT_INDEX_FILE=" + indice + " " + remotoGit({"ls-files", "--stage", "-z"}) + " | " +
         remotoGit({"hash-object", "--stdin"}) + ") || exit 4\n";
}

// git's index and HEAD locks for the script's life; `solto=1` once the
// index lock became the index.
std::string remotoTravas(const RepositorioGit& repo) {
  const std::string il = remotoAspas(repo.gitDir + "/index.lock");
  const std::string hl = remotoAspas(repo.gitDir + "/HEAD.lock");
  return "set -C\n: > " + il + " 2>/dev/null || exit 13\n: > " + hl + " 2>/dev/null || { rm -f " + il +
         "; exit 13; }\nset +C\nsolto=\nlimpar() { [ -n \"$solto\" ] || rm -f " + il + "; rm -f " + hl +
         "; }\ntrap limpar EXIT\ntrap 'limpar; exit 1' HUP INT TERM\n";
}

// A record's JSON with `$variavel` values in place of markers, as printf words.
std::string remotoJsonComVariaveis(const nlohmann::ordered_json& mapa,
                                   const std::vector<std::pair<std::string, std::string>>& marcas) {
  std::string texto = mapa.dump(2);
  std::string palavras;
  for (;;) {
    std::size_t onde = std::string::npos;
    const std::pair<std::string, std::string>* qual = nullptr;
    for (const auto& m : marcas) {
      const auto i = texto.find(m.first);
      if (i != std::string::npos && i < onde) onde = i, qual = &m;
    }
    if (!qual) break;
    palavras += " " + remotoAspas(texto.substr(0, onde)) + " \"$" + qual->second + "\"";
    texto = texto.substr(onde + qual->first.size());
  }
  return palavras + " " + remotoAspas(texto);
}

// A published checkpoint as its record holds it, with the repository it was
// read against.
struct PontoRemotoPublicado {
  RepositorioGit repo;
  PontoGitProjeto guardado;
};

base::Tarefa<PontoRemotoPublicado> pontoPublicadoRemoto(const RemotoCtx& c, const PontoGitProjeto& ponto) {
  auto tr = c.repositorio();
  RepositorioGit repo = co_await std::move(tr);
  auto tt = c.registros("^[a-f0-9]{64}\\.json$");
  const auto mapa = co_await std::move(tt);
  auto tpub = c.publicados(RemotoCtx::pontos(mapa, mapa.size()));
  const auto todos = co_await std::move(tpub);
  const auto achado = std::find_if(todos.begin(), todos.end(), [&](const auto& x) { return x.id == ponto.id; });
  if (achado == todos.end() || achado->commit != ponto.commit) gkFalhar("unknown_checkpoint");
  co_return PontoRemotoPublicado{std::move(repo), *achado};
}

// Each file still as the checkpoint holds it; the scripts check its id again.
base::Tarefa<std::map<std::string, RemotoArquivo>> arquivosComoNoPonto(const RemotoCtx& c,
                                                                      const PontoGitProjeto& guardado,
                                                                      const std::vector<std::string>& caminhos) {
  auto ta = c.arquivos(caminhos, false);
  auto atuais = co_await std::move(ta);
  for (const auto& [caminho, hash] : guardado.arquivos)
    if (gkHash(atuais.at(caminho).bytes) != hash) gkFalhar("checkpoint_changed_since_task");
  co_return atuais;
}

// One join's scratch index, sealed repository and transaction folder, all
// under the git folder, and its record's name.
struct NomesDaJuncao {
  std::string nonce;
  std::string gd;
  std::string idx;
  std::string canon;
  std::string txCaminho;
  std::string tx;
  std::string registro;
};

NomesDaJuncao nomesDaJuncao(const RepositorioGit& repo, const PontoGitProjeto& guardado) {
  NomesDaJuncao n;
  n.nonce = gkNonce();
  n.gd = remotoAspas(repo.gitDir);
  n.idx = remotoAspas(repo.gitDir + "/zerezi-join-" + n.nonce);
  n.canon = remotoAspas(repo.gitDir + "/zerezi-canon-" + n.nonce);
  n.txCaminho = repo.gitDir + "/zerezi-tx-" + n.nonce;
  n.tx = remotoAspas(n.txCaminho);
  n.registro = "integracao-" + guardado.id + ".json";
  return n;
}

// Under the locks, with HEAD and a clean index checked and every file still
// as read: the checkpoint's diff applied to a private index on the base, or
// "VAZIO" when it changes nothing.
std::string scriptDoIndiceDaJuncao(const RepositorioGit& repo, const PontoGitProjeto& guardado,
                                   const std::vector<std::string>& caminhos,
                                   const std::map<std::string, RemotoArquivo>& atuais, const NomesDaJuncao& n) {
  std::string sc = remotoTravas(repo);
  // The scratch folders go with the locks, whatever the end.
  sc += "limpar() { rm -f " + n.idx + "; rm -rf " + n.canon + "; [ -n \"$solto\" ] || rm -f " +
        remotoAspas(repo.gitDir + "/index.lock") + "; rm -f " + remotoAspas(repo.gitDir + "/HEAD.lock") + "; }\n";
  sc += RemotoCtx::conferirHead(repo);
  sc += "[ -z \"$(" + remotoGit({"diff", "--no-ext-diff", "--no-textconv", "--cached", "--name-only"}) +
        ")\" ] || exit 12\n";
  for (const auto& caminho : caminhos) {
    sc += remotoSemLink(caminho);
    const std::string q = remotoAspas(caminho);
    sc += "[ \"$( [ -e " + q + " ] && " + remotoGit({"hash-object", "--no-filters", "--", caminho}) +
          " || echo - )\" = " + remotoAspas(atuais.at(caminho).blob) + " ] || exit 14\n";
  }
  std::vector<std::string> diff = {"diff", "--no-ext-diff", "--no-textconv", "--binary", guardado.base,
                                   guardado.commit, "--"};
  diff.insert(diff.end(), caminhos.begin(), caminhos.end());
  std::vector<std::string> quieto = diff;
  quieto.insert(quieto.begin() + 3, "--quiet");
  sc += remotoGit(quieto) + " && { printf 'VAZIO\\n'; exit 0; }\n";
  sc += "export GIT_INDEX_FILE=" + n.idx;
  for (const auto& [k, val] : gkAmbiente(""))
    if (k != "GIT_INDEX_FILE") sc += " " + k + "=" + remotoAspas(val);
  sc += "\n" + remotoGit({"read-tree", guardado.base}) + " || exit 4\n" + remotoGit(diff) + " | " +
        remotoGit({"apply", "--cached", "--binary", "-"}) + " || exit 4\n";
  return sc;
}

// Each blob made as the person's git would make it, in a sealed scratch
// repository: the person's line-ending settings and attributes only, no
// filter of the project's.
std::string scriptDosBlobsDaJuncao(const RepositorioGit& repo, const PontoGitProjeto& guardado,
                                   const PoliticaDeConversao& politica, const NomesDaJuncao& n) {
  const std::string& canon = n.canon;
  const bool sha256 = repo.base.size() == 64;
  const auto& cfg = politica.config;
  std::string config = "[core]\nrepositoryformatversion = " + std::string(sha256 ? "1" : "0") +
                       "\nbare = false\nfilemode = false\nautocrlf = " + cfg["core.autocrlf"].get<std::string>() +
                       "\neol = " + cfg["core.eol"].get<std::string>() +
                       "\nsafecrlf = " + cfg["core.safecrlf"].get<std::string>() + "\n";
  if (sha256) config += "[extensions]\nobjectFormat = sha256\n";
  std::string sc = "( umask 077; mkdir " + canon + " " + canon + "/objects " + canon + "/refs " + canon +
                   "/work ) || exit 4\nprintf 'ref: refs/heads/zerezi-canon\\n' > " + canon + "/HEAD || exit 4\n: > " +
                   canon + "/vazio\nprintf '%s' " + remotoAspas(config) + " > " + canon + "/config || exit 4\n";
  const std::string vazio = repo.gitDir + "/zerezi-canon-" + n.nonce + "/vazio";
  const std::string pasta = repo.gitDir + "/zerezi-canon-" + n.nonce;
  sc += "R() { env GIT_DIR=" + canon + " GIT_COMMON_DIR=" + canon + " GIT_WORK_TREE=" + canon +
        "/work GIT_OBJECT_DIRECTORY=" + remotoAspas(repo.gitCommonDir + "/objects") + " GIT_INDEX_FILE=" + canon +
        "/index GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_SYSTEM=" + canon + "/vazio GIT_CONFIG_GLOBAL=" + canon +
        "/vazio GIT_ATTR_NOSYSTEM=1 " +
        remotoGit({"-C", pasta + "/work", "-c", "core.attributesFile=" + vazio, "-c", "gc.auto=0", "-c",
                   "maintenance.auto=false"}) +
        " \"$@\"; }\n";
  for (const auto& [caminho, hash] : guardado.arquivos) {
    if (hash == "-") continue;
    std::string tokens = "payload";
    for (const auto& [nome, valor] : politica.attrs[caminho].items()) {
      const std::string val = valor.get<std::string>();
      if (val == "unspecified") continue;
      tokens += " " + (val == "set" ? nome : val == "unset" ? "-" + nome : nome + "=" + val);
    }
    const std::string q = remotoAspas(caminho);
    sc += "e=$(" + remotoGit({"ls-files", "--stage", "-z", "--", caminho}) + " | tr -d '\\000') || exit 4\n" +
          "case \"$e\" in 100644\\ *|100755\\ *) ;; *) exit 19 ;; esac\nm=${e%% *}\nr=${e#* * }\n" +
          "case \"$r\" in '0\t'*) ;; *) exit 19 ;; esac\n[ \"${r#0\t}\" = " + q + " ] || exit 19\n" +
          "printf '%s\\n' " + remotoAspas(tokens) + " > " + canon + "/work/.gitattributes || exit 4\n" + "cat -- " + q +
          " > " + canon + "/work/payload || exit 4\nrm -f " + canon + "/index\n" + "b=$(" +
          remotoGit({"ls-tree", guardado.base, "--", caminho}) + ")\n" +
          "case \"$b\" in 100644\\ blob\\ *|100755\\ blob\\ *) bm=${b%% *}; bi=${b#* blob }; bi=${bi%%\t*}\n" +
          "  R update-index --add --cacheinfo \"$bm,$bi,payload\" || exit 4 ;; esac\n" +
          "R add -- payload || exit 4\nblob=$(R rev-parse :payload) || exit 4\n" +
          remotoGit({"update-index", "--add", "--cacheinfo"}) + " \"$m,$blob\"" + remotoAspas("," + caminho) +
          " || exit 4\n";
  }
  sc += "rm -rf " + canon + "\n";
  return sc;
}

// The joined commit, the transaction folder (the person's index as it was
// and the joined one) and the record naming them; prints the new commit.
std::string scriptDaTransacaoDaJuncao(const Projeto& p, const RepositorioGit& repo, const PontoGitProjeto& guardado,
                                      const NomesDaJuncao& n) {
  const std::string& tx = n.tx;
  std::string sc = "t=$(" + remotoGit({"write-tree"}) + ") || exit 4\nnovo=$(" + remotoGit({"commit-tree"}) +
                   " \"$t\" " + remotoAspas("-p") + " " + remotoAspas(guardado.base) + " " + remotoAspas("-m") + " " +
                   remotoAspas("Zerezi: " + guardado.descricao) + ") || exit 4\n";
  sc += "( umask 077; mkdir " + tx + " ) || exit 4\nprintf '%s\\n' " + remotoAspas(repo.base) + " > " + tx +
        "/HEAD || exit 4\nprintf '%s\\n' " + remotoAspas(repo.gitCommonDir) + " > " + tx +
        "/commondir || exit 4\ncp -- " + n.gd + "/index " + tx + "/index-anterior || exit 4\ncp -- " + n.idx + " " +
        tx + "/index-proximo || exit 4\n" + remotoSha256("ha", tx + "/index-anterior") +
        remotoSha256("hd", tx + "/index-proximo");
  nlohmann::ordered_json registro = {{"projeto", p.identidadeNoCatalogo()},
                                     {"branchUsuario", repo.branchUsuario},
                                     {"base", repo.base},
                                     {"commit", "@NOVO@"},
                                     {"admin", n.txCaminho},
                                     {"hashIndiceAntes", "@HA@"},
                                     {"hashIndiceDepois", "@HD@"}};
  const std::string pastaRegistros = kGkPastaRegistros;
  const std::string f = remotoAspas(pastaRegistros + "/" + n.registro);
  const std::string tmp = remotoAspas(pastaRegistros + "/." + n.registro + "-" + n.nonce);
  sc += "unset GIT_INDEX_FILE\n[ -L .zerezi ] && exit 5\n[ -L " + remotoAspas(pastaRegistros) + " ] && exit 5\n[ -L " +
        f + " ] && exit 5\n( umask 022; printf '%s'" +
        remotoJsonComVariaveis(registro, {{"@NOVO@", "novo"}, {"@HA@", "ha"}, {"@HD@", "hd"}}) + " > " + tmp +
        " ) || exit 11\nmv -f " + tmp + " " + f + " || exit 11\nprintf '%s\\n' \"$novo\"\n";
  return sc;
}

// The branch moves from its old value through the transaction folder,
// whose detached HEAD leaves the person's HEAD lock alone.
std::string scriptDoRamoDaJuncao(const RemotoCtx& c, const RepositorioGit& repo, const NomesDaJuncao& n,
                                 const std::string& novo) {
  return remotoTravas(repo) + RemotoCtx::conferirHead(repo) + "env GIT_DIR=" + n.tx +
         " GIT_COMMON_DIR=" + remotoAspas(repo.gitCommonDir) + " GIT_WORK_TREE=" + remotoAspas(c.raiz) + " " +
         remotoGit({"update-ref", repo.branchUsuario, novo, repo.base}) + " || exit 4\n";
}

// The person's index becomes the joined one only while it still holds
// what it held before; otherwise the branch goes back (exit 20).
std::string scriptDoIndiceTrocado(const RepositorioGit& repo, const NomesDaJuncao& n, const std::string& novo) {
  RepositorioGit movido = repo;
  movido.base = novo;
  const std::string& tx = n.tx;
  const std::string il = remotoAspas(repo.gitDir + "/index.lock");
  return remotoTravas(repo) + RemotoCtx::conferirHead(movido) + remotoEntradas("agora", n.gd + "/index") +
         remotoEntradas("antes", tx + "/index-anterior") + "if [ \"$agora\" != \"$antes\" ]; then\n  env GIT_DIR=" +
         tx + " GIT_COMMON_DIR=" + remotoAspas(repo.gitCommonDir) + " " +
         remotoGit({"update-ref", repo.branchUsuario, repo.base, novo}) + "\n  exit 20\nfi\ncat -- " + tx +
         "/index-proximo > " + il + " || exit 4\nmv -f " + il + " " + n.gd + "/index || exit 4\nsolto=1\n";
}

} // namespace

base::Tarefa<ResultadoGk> GitCkInterno::gitDoProjeto(S& s, std::vector<std::string> args) {
  if (!projeto(s).remoto()) {
    auto t = gkGit(projeto(s), std::move(args));
    co_return co_await std::move(t);
  }
  RemotoCtx c{s, projeto(s), remotoRaiz(projeto(s)), validador(s)};
  auto t = c.rodar(remotoGit(args));
  SaidaDaExecucao r = co_await std::move(t);
  if (r.saida.size() > kGkTetoPadrao || r.erros.size() > kGkTetoPadrao) gkFalhar("project_output_limit");
  co_return ResultadoGk{r.status, std::move(r.saida), std::move(r.erros)};
}

base::Tarefa<std::optional<BytesGk>> GitCkInterno::registroDaJuncao(S& s, std::string id) {
  const std::string nome = "integracao-" + id + ".json";
  if (!projeto(s).remoto())
    co_return gkLer(projeto(s), std::string(kGkPastaRegistros) + "/" + nome, kGkTetoRegistro, validador(s));
  RemotoCtx c{s, projeto(s), remotoRaiz(projeto(s)), validador(s)};
  auto t = c.registros("^integracao-" + id + "\\.json$");
  auto mapa = co_await std::move(t);
  const auto it = mapa.find(nome);
  if (it == mapa.end()) co_return std::nullopt;
  co_return std::move(it->second);
}

base::Tarefa<void> GitCkInterno::juntarRemoto(S& s, PontoGitProjeto ponto) {
  const Projeto& p = projeto(s);
  RemotoCtx c{s, p, remotoRaiz(p), validador(s)};
  auto tpub = pontoPublicadoRemoto(c, ponto);
  const PontoRemotoPublicado publicado = co_await std::move(tpub);
  const RepositorioGit& repo = publicado.repo;
  const PontoGitProjeto& guardado = publicado.guardado;
  if (guardado.base != repo.base || guardado.branchUsuario != repo.branchUsuario) gkFalhar("checkpoint_base_changed");
  auto tp = c.ref("refs/heads/" + guardado.branch);
  if (co_await std::move(tp) != guardado.commit) gkFalhar("checkpoint_not_latest");
  std::vector<std::string> caminhos;
  for (const auto& [caminho, _] : guardado.arquivos) caminhos.push_back(caminho);
  auto tc = arquivosComoNoPonto(c, guardado, caminhos);
  const auto atuais = co_await std::move(tc);
  auto tpol = politicaConversao(s, caminhos);
  const PoliticaDeConversao politica = co_await std::move(tpol);
  passo(s, "travas");

  const NomesDaJuncao n = nomesDaJuncao(repo, guardado);
  std::string sc = scriptDoIndiceDaJuncao(repo, guardado, caminhos, atuais, n);
  sc += scriptDosBlobsDaJuncao(repo, guardado, politica, n);
  sc += scriptDaTransacaoDaJuncao(p, repo, guardado, n);
  auto t1 = c.exigir(std::move(sc));
  const std::string saida = gkAparado(co_await std::move(t1));
  if (saida == "VAZIO") co_return;
  const std::string novo = saida;
  if (!gkObjeto(novo)) gkFalhar("git_operation_failed");
  passo(s, "registro_gravado");

  auto tpol2 = politicaConversao(s, caminhos);
  if ((co_await std::move(tpol2)).assinatura != politica.assinatura) gkFalhar("checkpoint_conversion_changed");
  auto tc2 = arquivosComoNoPonto(c, guardado, caminhos);
  co_await std::move(tc2);
  auto t2 = c.exigir(scriptDoRamoDaJuncao(c, repo, n, novo));
  co_await std::move(t2);
  passo(s, "ramo_movido");

  auto t3 = c.rodar(scriptDoIndiceTrocado(repo, n, novo));
  const SaidaDaExecucao r3 = co_await std::move(t3);
  if (r3.status == 20) gkFalhar("checkpoint_transaction_conflict");
  if (r3.status != 0) remotoFalhaDoStatus(r3.status);
  passo(s, "indice_trocado");
  nlohmann::ordered_json concluido = {{"projeto", p.identidadeNoCatalogo()},
                                      {"branchUsuario", repo.branchUsuario},
                                      {"base", repo.base},
                                      {"commit", novo},
                                      {"concluida", true},
                                      {"admin", n.txCaminho}};
  auto t4 = c.exigir(c.gravarRegistro(n.registro, concluido, false));
  co_await std::move(t4);
}

base::Tarefa<bool> GitCkInterno::recuperarRemoto(S& s, PontoGitProjeto ponto, nlohmann::ordered_json registro) {
  static const std::regex kAdmin("^zerezi-tx-[0-9]+-[0-9]+$");
  const Projeto& p = projeto(s);
  RemotoCtx c{s, p, remotoRaiz(p), validador(s)};
  auto campo = [&](const char* k) {
    return registro.contains(k) && registro[k].is_string() ? registro[k].get<std::string>() : std::string();
  };
  auto tpub = pontoPublicadoRemoto(c, ponto);
  const PontoRemotoPublicado publicado = co_await std::move(tpub);
  const RepositorioGit& repo = publicado.repo;
  const PontoGitProjeto& guardado = publicado.guardado;
  const std::string admin = campo("admin"), base = campo("base"), commit = campo("commit");
  const std::filesystem::path caminhoAdmin(admin);
  if (caminhoAdmin.parent_path().string() != repo.gitDir ||
      !std::regex_match(caminhoAdmin.filename().string(), kAdmin) || campo("branchUsuario") != repo.branchUsuario ||
      repo.branchUsuario != guardado.branchUsuario || base != guardado.base || !gkObjeto(commit) ||
      (repo.base != base && repo.base != commit))
    gkFalhar("checkpoint_transaction_conflict");
  const std::string tx = remotoAspas(admin);
  const std::string gd = remotoAspas(repo.gitDir);
  // The saved copies must be the ones the record names; the person's index
  // is compared by its entries (git rewrites the file for stat data alone).
  const std::string conferir = "[ -L " + tx + " ] && exit 5\n" + remotoSha256("ha", tx + "/index-anterior") +
                               remotoSha256("hd", tx + "/index-proximo") + "[ \"$ha\" = " +
                               remotoAspas(campo("hashIndiceAntes")) + " ] && [ \"$hd\" = " +
                               remotoAspas(campo("hashIndiceDepois")) + " ] || exit 20\n" +
                               remotoEntradas("agora", gd + "/index") +
                               remotoEntradas("antes", tx + "/index-anterior") +
                               remotoEntradas("depois", tx + "/index-proximo");
  std::string sc = remotoTravas(repo) + RemotoCtx::conferirHead(repo) + conferir;
  const bool cancelar = repo.base == base;
  nlohmann::ordered_json fim = registro;
  fim["concluida"] = true;
  if (cancelar) {
    // The branch never moved: the join is called off.
    fim["cancelada"] = true;
    sc += "[ \"$agora\" = \"$antes\" ] || exit 20\n";
  } else {
    // git may rewrite an index it reads a tree from: a private copy is read.
    const std::string copia = remotoAspas(repo.gitDir + "/zerezi-recovery-" + gkNonce());
    const std::string il = remotoAspas(repo.gitDir + "/index.lock");
    sc += "[ \"$agora\" = \"$antes\" ] || [ \"$agora\" = \"$depois\" ] || exit 20\ncp -- " + tx + "/index-proximo " +
          copia + " || exit 4\nt=$(GIT_INDEX_FILE=" + copia + " " + remotoGit({"write-tree"}) + ")\nrm -f " + copia +
          "\n[ \"$t\" = \"$(" + remotoGit({"rev-parse", "--verify", commit + "^{tree}"}) + ")\" ] || exit 20\n" +
          "if [ \"$agora\" = \"$antes\" ]; then\n  cat -- " + tx + "/index-proximo > " + il + " || exit 4\n  mv -f " +
          il + " " + gd + "/index || exit 4\n  solto=1\nfi\n";
  }
  sc += c.gravarRegistro("integracao-" + ponto.id + ".json", fim, false);
  auto t = c.rodar(std::move(sc));
  const SaidaDaExecucao r = co_await std::move(t);
  if (r.status == 20) gkFalhar("checkpoint_transaction_conflict");
  if (r.status != 0) remotoFalhaDoStatus(r.status);
  co_return !cancelar;
}

} // namespace zerezi
