#include "core/checkpoints/git_checkpoint.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/git_checkpoint_privado.hpp"
#include "core/projetos/projetos.hpp"
#include "core/segredos/redator_de_segredos.hpp"

namespace zerezi {

using namespace git_ck;

namespace {

constexpr std::size_t kGitCkMaxArquivos = 100;
constexpr std::size_t kGitCkMaxListados = 200;
constexpr std::size_t kGitCkTotal = 33554432;

bool gitCkRefDoUsuarioValida(const std::string& ref) {
  if (!ref.starts_with("refs/heads/") || ref.size() > 300) return false;
  for (unsigned char c : ref)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

std::string gitCkNormalizado(const std::string& p) {
  std::string r = std::filesystem::path(p).lexically_normal().string();
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

std::string gitCkTexto(const BytesGk& b) { return std::string(b.begin(), b.end()); }

// Strict UTF-8 and a JSON object; a format error otherwise.
nlohmann::ordered_json gitCkObjeto(const BytesGk& bytes) {
  const std::string s = gitCkTexto(bytes);
  if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) gkFormato("invalid_checkpoint");
  auto v = nlohmann::ordered_json::parse(s, nullptr, false);
  if (v.is_discarded()) gkFormato("invalid_checkpoint");
  if (!v.is_object()) throw nlohmann::ordered_json::type_error::create(302, "record is not an object", nullptr);
  return v;
}

std::string gitCkDescricao(const std::string& dada) {
  std::string d = RedatorDeSegredos::sanitizarDiagnostico(dada);
  for (auto& c : d)
    if (c == '\r' || c == '\n') c = ' ';
  const glong n = g_utf8_strlen(d.c_str(), static_cast<gssize>(d.size()));
  if (n > 160) {
    const char* fim = g_utf8_offset_to_pointer(d.c_str(), 160);
    d.resize(static_cast<std::size_t>(fim - d.c_str()));
  }
  return d;
}

bool gitCkTemSegredo(const BytesGk& bytes) {
  std::string s = gitCkTexto(bytes);
  gchar* valido = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  std::string texto(valido);
  g_free(valido);
  // A quoted secret-named key with a value, or a JSON web token.
  static const std::regex kChave(
      R"re(["'](?:api[_-]?key|access[_-]?token|refresh[_-]?token|client[_-]?secret|secret|token|password|passwd|senha|authorization|cookie)["']\s*:\s*\S)re",
      std::regex::icase);
  static const std::regex kJwt(R"(eyJ[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]{5,})");
  if (std::regex_search(texto, kChave) || std::regex_search(texto, kJwt)) return true;
  return RedatorDeSegredos::redigir(texto) != texto;
}

} // namespace

// ---- the record ----

std::optional<std::string> PontoGitProjeto::hashDe(const std::string& caminho) const {
  for (const auto& [p, h] : arquivos)
    if (p == caminho) return h;
  return std::nullopt;
}

std::int64_t PontoGitProjeto::criadoEmMs() const { return gkMsDeIso(criadoEm); }

nlohmann::ordered_json PontoGitProjeto::toJson() const {
  nlohmann::ordered_json a = nlohmann::ordered_json::object();
  for (const auto& [p, h] : arquivos) a[p] = h;
  return {{"id", id},           {"commit", commit},   {"base", base},
          {"branch", branch},   {"descricao", descricao}, {"criadoEm", criadoEm},
          {"arquivos", a},      {"branchUsuario", branchUsuario}, {"pai", pai},
          {"refExistia", refExistia}};
}

PontoGitProjeto PontoGitProjeto::ler(const nlohmann::ordered_json& m) {
  static const std::regex kHash("^[a-f0-9]{64}$");
  static const std::regex kBranch("^zerezi/[a-z0-9-]{1,96}$");
  PontoGitProjeto p;
  const auto& arq = m.at("arquivos");
  if (!arq.is_object() || arq.empty() || arq.size() > kGitCkMaxArquivos) gkFormato("invalid_checkpoint");
  for (const auto& [k, v] : arq.items()) {
    const std::string h = v.get<std::string>();
    if (h != "-" && !std::regex_match(h, kHash)) gkFormato("invalid_checkpoint");
    p.arquivos.emplace_back(gkRelativo(k), h);
  }
  p.id = m.at("id").get<std::string>();
  p.commit = m.at("commit").get<std::string>();
  p.base = m.at("base").get<std::string>();
  p.branch = m.at("branch").get<std::string>();
  p.descricao = m.at("descricao").get<std::string>();
  p.criadoEm = m.at("criadoEm").get<std::string>();
  gkMsDeIso(p.criadoEm);
  p.branchUsuario = m.contains("branchUsuario") ? m.at("branchUsuario").get<std::string>() : "";
  p.pai = m.contains("pai") ? m.at("pai").get<std::string>() : p.base;
  p.refExistia = m.contains("refExistia") && m.at("refExistia").is_boolean() && m.at("refExistia").get<bool>();
  if (!gkId64(p.id) || !gkObjeto(p.commit) || !gkObjeto(p.base) || !gkObjeto(p.pai)) gkFormato("invalid_checkpoint");
  if (g_utf8_strlen(p.descricao.c_str(), static_cast<gssize>(p.descricao.size())) > 160) gkFormato("invalid_checkpoint");
  if (!std::regex_match(p.branch, kBranch) || !gitCkRefDoUsuarioValida(p.branchUsuario))
    gkFormato("invalid_checkpoint");
  return p;
}

// ---- the store ----

CheckpointsGitProjeto::CheckpointsGitProjeto(const Projeto& projeto, std::function<void()> validar,
                                             Checkpoints* cofre)
    : projeto_(std::make_unique<Projeto>(projeto)), validar_(std::move(validar)), cofre_(cofre) {}

CheckpointsGitProjeto::~CheckpointsGitProjeto() = default;

base::Tarefa<RepositorioGit> GitCkInterno::raiz(S& s) {
  validar(s);
  const Projeto& p = projeto(s);
  if (p.naRede() || p.remoto()) gkFalhar("executor_unavailable");
  auto topo = gkTexto(p, {"rev-parse", "--show-toplevel"});
  const std::string top = co_await std::move(topo);
  std::error_code ec;
  if (gitCkNormalizado(top) != gitCkNormalizado(p.caminho)) gkFalhar("checkpoint_requires_repository_root");
  RepositorioGit r;
  auto a = gkTexto(p, {"rev-parse", "--absolute-git-dir"});
  r.gitDir = co_await std::move(a);
  auto b = gkTexto(p, {"rev-parse", "--path-format=absolute", "--git-common-dir"});
  r.gitCommonDir = gitCkNormalizado(co_await std::move(b));
  auto c = gkTexto(p, {"rev-parse", "HEAD"});
  r.base = co_await std::move(c);
  // A detached HEAD is a state of its own, not a failing git.
  auto d = gkGit(p, {"symbolic-ref", "-q", "HEAD"});
  const auto ramo = co_await std::move(d);
  if (ramo.status != 0) gkFalhar("checkpoint_requires_user_branch");
  r.branchUsuario = gkAparado(ramo.saida);
  if (!gkObjeto(r.base) || !r.branchUsuario.starts_with("refs/heads/")) gkFalhar("checkpoint_requires_user_branch");
  auto e = gkGit(p, {"check-ref-format", r.branchUsuario});
  if ((co_await std::move(e)).status != 0) gkFalhar("checkpoint_requires_user_branch");
  struct stat st {};
  if (::lstat((p.caminho + "/.git").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) gkFalhar("checkpoint_symlink");
  for (const auto* dir : {&r.gitDir, &r.gitCommonDir}) {
    const auto real = std::filesystem::canonical(*dir, ec);
    if (ec || real.string() != *dir) gkFalhar("checkpoint_symlink");
  }
  validar(s);
  co_return r;
}

void GitCkInterno::escrita(S& s, bool confirmado) {
  validar(s);
  if (!confirmado) gkFalhar("checkpoint_confirmation_required");
  const auto& portao = Projetos::instance().portao;
  const Projeto& p = projeto(s);
  if (!portao.escritaAutorizada || !portao.dentroDaCerca ||
      !portao.escritaAutorizada(p.caminho, p.identidadeNoCatalogo()) || !portao.dentroDaCerca(p.caminho))
    gkFalhar("project_files_denied");
}

base::Tarefa<std::optional<std::string>> GitCkInterno::ref(S& s, std::string nome) {
  auto t = gkGit(projeto(s), {"rev-parse", "--verify", "--end-of-options", nome});
  auto r = co_await std::move(t);
  if (r.status != 0) co_return std::nullopt;
  std::string id = gkAparado(r.saida);
  if (!gkObjeto(id)) gkFalhar("invalid_checkpoint_ref");
  co_return id;
}

base::Tarefa<bool> GitCkInterno::publicado(S& s, PontoGitProjeto p) {
  auto t = ref(s, "refs/heads/" + p.branch);
  const auto ponta = co_await std::move(t);
  if (!ponta) co_return false;
  auto m = gkGit(projeto(s), {"merge-base", "--is-ancestor", p.commit, *ponta});
  co_return (co_await std::move(m)).status == 0;
}

base::Tarefa<std::optional<nlohmann::ordered_json>> GitCkInterno::lerRegistro(S& s, std::string rel) {
  const auto bytes = gkLer(projeto(s), rel, kGkTetoRegistro, validador(s));
  if (!bytes) co_return std::nullopt;
  co_return gitCkObjeto(*bytes);
}

base::Tarefa<std::optional<PontoGitProjeto>> GitCkInterno::ponto(S& s, std::string id) {
  if (!gkId64(id)) gkFormato("invalid_checkpoint");
  auto t = lerRegistro(s, std::string(kGkPastaRegistros) + "/" + id + ".json");
  const auto m = co_await std::move(t);
  if (!m) co_return std::nullopt;
  co_return PontoGitProjeto::ler(*m);
}

base::Tarefa<PontoGitProjeto> GitCkInterno::conhecido(S& s, PontoGitProjeto dado) {
  auto t = ponto(s, dado.id);
  const auto guardado = co_await std::move(t);
  if (!guardado || guardado->commit != dado.commit) gkFalhar("unknown_checkpoint");
  auto pub = publicado(s, *guardado);
  if (!co_await std::move(pub)) gkFalhar("unknown_checkpoint");
  co_return *guardado;
}

base::Tarefa<void> GitCkInterno::json(S& s, std::string rel, nlohmann::ordered_json mapa, bool novo) {
  const Projeto& p = projeto(s);
  gkSemLink(p, rel, validador(s));
  const std::string conteudo = mapa.dump(2);
  if (conteudo.size() > kGkTetoRegistro) gkFalhar("checkpoint_metadata_limit");
  const auto atual = gkLer(p, rel, kGkTetoRegistro, validador(s));
  if (novo && atual) gkFalhar("checkpoint_metadata_exists");
  gkSemLink(p, rel, validador(s));
  // The folders of the records, made without following links (just checked).
  const std::string relNorm = gkRelativo(rel);
  std::filesystem::path pasta(p.caminho);
  const auto fimDasPastas = relNorm.rfind('/');
  for (const auto& parte : std::filesystem::path(relNorm.substr(0, fimDasPastas == std::string::npos ? 0 : fimDasPastas))) {
    pasta /= parte;
    if (::mkdir(pasta.c_str(), 0755) != 0 && errno != EEXIST) gkFalhar("checkpoint_metadata_not_confirmed");
  }
  validar(s);
  // The records folder ignores itself, so the person's `git status` shows
  // none of the store's files.
  if (relNorm.starts_with(std::string(kGkPastaRegistros) + "/")) {
    const std::string ignorar = std::string(kGkPastaRegistros) + "/.gitignore";
    gkSemLink(p, ignorar, validador(s));
    if (!gkLer(p, ignorar, kGkTetoRegistro, validador(s))) {
      auto gravarIgnorar = Projetos::instance().gravar(gkJuntar(p.caminho, ignorar), "*\n", p);
      co_await std::move(gravarIgnorar);
      validar(s);
    }
  }
  auto gravar = Projetos::instance().gravar(gkJuntar(p.caminho, relNorm), conteudo, p);
  co_await std::move(gravar);
  validar(s);
  const auto lido = gkLer(p, rel, kGkTetoRegistro, validador(s));
  if (!lido || gitCkTexto(*lido) != conteudo) gkFalhar("checkpoint_metadata_not_confirmed");
}

base::Tarefa<void> GitCkInterno::conferirHead(S& s, RepositorioGit repo) {
  auto a = gkGit(projeto(s), {"symbolic-ref", "-q", "HEAD"});
  const auto ramo = co_await std::move(a);
  auto b = gkGit(projeto(s), {"rev-parse", "HEAD"});
  const auto head = co_await std::move(b);
  if (ramo.status != 0 || gkAparado(ramo.saida) != repo.branchUsuario || head.status != 0 ||
      gkAparado(head.saida) != repo.base)
    gkFalhar("checkpoint_base_changed");
}

base::Tarefa<EstadoGitObservado> CheckpointsGitProjeto::observarEstado() {
  auto t = GitCkInterno::raiz(*this);
  const auto repo = co_await std::move(t);
  const auto indice = gkLerAdmin(repo.gitDir + "/index", GitCkInterno::validador(*this));
  GitCkInterno::validar(*this);
  co_return EstadoGitObservado{repo.base, repo.branchUsuario, gkHash(indice)};
}

// ---- listing ----

base::Tarefa<std::vector<PontoGitProjeto>> CheckpointsGitProjeto::listar() {
  if (projeto_->remoto()) {
    auto remoto = GitCkInterno::listarRemoto(*this);
    co_return co_await std::move(remoto);
  }
  auto t = GitCkInterno::raiz(*this);
  co_await std::move(t);
  const Projeto& p = *projeto_;
  gkSemLink(p, kGkPastaRegistros, GitCkInterno::validador(*this));
  const std::string pasta = gkJuntar(p.caminho, kGkPastaRegistros);
  auto existe = Projetos::instance().existe(pasta, p);
  if (!co_await std::move(existe)) co_return std::vector<PontoGitProjeto>{};
  auto listagem = Projetos::instance().listar(pasta, p);
  const auto itens = co_await std::move(listagem);
  GitCkInterno::validar(*this);
  static const std::regex kNome("^[a-f0-9]{64}\\.json$");
  std::vector<std::string> nomes;
  for (const auto& item : itens)
    if (!item.pasta && std::regex_match(item.nome, kNome)) nomes.push_back(item.nome);
  // The folder listing compares names without case; for these names that is plain order.
  std::sort(nomes.begin(), nomes.end());
  if (nomes.size() > kGitCkMaxListados) nomes.resize(kGitCkMaxListados);
  std::vector<std::pair<std::int64_t, PontoGitProjeto>> vistos;
  std::map<std::string, std::set<std::string>> cadeias;
  for (const auto& nome : nomes) {
    std::optional<PontoGitProjeto> ponto;
    try {
      auto lido = GitCkInterno::ponto(*this, nome.substr(0, 64));
      ponto = co_await std::move(lido);
    } catch (const nlohmann::ordered_json::type_error&) {
      throw;
    } catch (const std::invalid_argument&) {
      continue;
    }
    if (!ponto) continue;
    // The commits of each task branch above its base, read once per listing:
    // a record found there is published without a git run of its own.
    const std::string chave = ponto->branch + " " + ponto->base;
    if (!cadeias.count(chave)) {
      auto tp = GitCkInterno::ref(*this, "refs/heads/" + ponto->branch);
      const auto ponta = co_await std::move(tp);
      std::set<std::string> commits;
      if (ponta) {
        try {
          auto rl = gkTexto(p, {"rev-list", *ponta, "^" + ponto->base, "--"});
          std::istringstream linhas(co_await std::move(rl));
          for (std::string l; std::getline(linhas, l);) commits.insert(l);
        } catch (const FalhaDoCheckpointGit&) {
          // Too long or unreadable: each record is asked on its own below.
        }
      }
      cadeias[chave] = std::move(commits);
    }
    if (!cadeias[chave].count(ponto->commit)) {
      auto pub = GitCkInterno::publicado(*this, *ponto);
      if (!co_await std::move(pub)) continue;
    }
    vistos.emplace_back(gkMsDeIso(ponto->criadoEm), std::move(*ponto));
  }
  std::stable_sort(vistos.begin(), vistos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<PontoGitProjeto> r;
  for (auto& [_, ponto] : vistos) r.push_back(std::move(ponto));
  co_return r;
}

base::Tarefa<std::optional<PontoGitProjeto>> GitCkInterno::pontoNaPonta(S& s, std::vector<PontoGitProjeto> listados,
                                                                        std::string branch, std::string commit) {
  for (auto& c : listados)
    if (c.branch == branch && c.commit == commit) co_return std::move(c);
  const Projeto& p = projeto(s);
  const std::string pasta = gkJuntar(p.caminho, kGkPastaRegistros);
  static const std::regex kNome("^[a-f0-9]{64}\\.json$");
  std::vector<std::string> nomes;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec))
    if (std::regex_match(e.path().filename().string(), kNome)) nomes.push_back(e.path().filename().string());
  std::sort(nomes.begin(), nomes.end());
  for (const auto& nome : nomes) {
    std::optional<PontoGitProjeto> lido;
    try {
      auto t = ponto(s, nome.substr(0, 64));
      lido = co_await std::move(t);
    } catch (const std::invalid_argument&) {
      continue;
    }
    if (!lido || lido->branch != branch || lido->commit != commit) continue;
    auto pub = publicado(s, *lido);
    if (co_await std::move(pub)) co_return lido;
  }
  co_return std::nullopt;
}

namespace {

base::Tarefa<std::vector<PontoGitProjeto>> gitCkListarComLoja(std::shared_ptr<CheckpointsGitProjeto> loja) {
  try {
    auto t = loja->listar();
    co_return co_await std::move(t);
  } catch (const FalhaDoCheckpointGit& e) {
    const std::string codigo = e.what();
    if (codigo == "checkpoint_requires_repository_root" || codigo == "checkpoint_requires_user_branch" ||
        codigo == "git_operation_failed" || codigo == "executor_unavailable")
      co_return std::vector<PontoGitProjeto>{};
    throw;
  }
}

} // namespace

// Not a coroutine itself: the project is copied before the caller's goes away.
base::Tarefa<std::vector<PontoGitProjeto>> listarCheckpointsGit(const Projeto& projeto, std::function<void()> validar,
                                                                std::function<ClienteSsh*()> conexaoSsh) {
  auto loja = std::make_shared<CheckpointsGitProjeto>(projeto, std::move(validar));
  loja->conexaoSsh = std::move(conexaoSsh);
  return gitCkListarComLoja(std::move(loja));
}

// ---- registering ----

namespace {

struct GitCkGravado {
  std::string caminho;
  std::optional<BytesGk> bytes;
};

std::string gitCkIdDoPonto(const std::string& conversa, const std::string& chave) {
  return gkSha256(conversa + std::string(1, '\0') + chave);
}

std::string gitCkRamo(const std::string& conversa, const std::string& base, const std::string& ramo) {
  const std::string nul(1, '\0');
  return "zerezi/tarefa-" + gkSha256(conversa + nul + base + nul + ramo).substr(0, 16);
}

} // namespace

namespace git_ck {

std::string gkDescricao(const std::string& dada) { return gitCkDescricao(dada); }
bool gkTemSegredo(const BytesGk& bytes) { return gitCkTemSegredo(bytes); }
std::string gkIdDoPonto(const std::string& conversa, const std::string& chave) {
  return gitCkIdDoPonto(conversa, chave);
}
std::string gkRamo(const std::string& conversa, const std::string& base, const std::string& ramo) {
  return gitCkRamo(conversa, base, ramo);
}
nlohmann::ordered_json gkObjetoJson(const BytesGk& bytes) { return gitCkObjeto(bytes); }

} // namespace git_ck

base::Tarefa<std::optional<PontoGitProjeto>> CheckpointsGitProjeto::registrar(std::vector<ArquivoDoCheckpoint> arquivos,
                                                                              bool confirmado, std::string descricao,
                                                                              std::string chave, std::string conversa) {
  GitCkInterno::escrita(*this, confirmado);
  std::function<base::Tarefa<std::optional<PontoGitProjeto>>()> acao =
      [this, arquivos = std::move(arquivos), confirmado, descricao = std::move(descricao), chave = std::move(chave),
       conversa = std::move(conversa)]() -> base::Tarefa<std::optional<PontoGitProjeto>> {
    using I = GitCkInterno;
    I::escrita(*this, confirmado);
    if (projeto_->remoto()) {
      auto remoto = I::registrarRemoto(*this, arquivos, descricao, chave, conversa);
      co_return co_await std::move(remoto);
    }
    const Projeto& p = *projeto_;
    auto tr = I::raiz(*this);
    const RepositorioGit repo = co_await std::move(tr);
    const std::string id = gitCkIdDoPonto(conversa, chave);
    auto tp = I::ponto(*this, id);
    const auto guardado = co_await std::move(tp);
    const std::string zeros(repo.base.size(), '0');
    if (guardado) {
      // Resumes a record whose branch move never happened.
      auto pub = I::publicado(*this, *guardado);
      if (co_await std::move(pub)) co_return guardado;
      bool valido = guardado->base == repo.base && guardado->branchUsuario == repo.branchUsuario;
      for (const auto& [caminho, h] : guardado->arquivos) {
        if (!valido) break;
        valido = gkHash(gkLer(p, caminho, kGkTetoArquivo, I::validador(*this))) == h;
      }
      auto tref = I::ref(*this, "refs/heads/" + guardado->branch);
      const auto ponta = co_await std::move(tref);
      if (valido) valido = guardado->refExistia ? ponta == guardado->pai : !ponta.has_value();
      if (!valido) gkFalhar("checkpoint_transaction_conflict");
      auto mover = gkTexto(p, {"update-ref", "refs/heads/" + guardado->branch, guardado->commit, ponta.value_or(zeros)});
      co_await std::move(mover);
      co_return guardado;
    }
    auto tl = listar();
    const auto atuais = co_await std::move(tl);
    const std::string ramo = gitCkRamo(conversa, repo.base, repo.branchUsuario);
    auto tref = I::ref(*this, "refs/heads/" + ramo);
    const auto ponta = co_await std::move(tref);
    const std::string pai = ponta.value_or(repo.base);
    std::optional<PontoGitProjeto> anterior;
    if (ponta) {
      auto tn = I::pontoNaPonta(*this, atuais, ramo, pai);
      anterior = co_await std::move(tn);
      if (!anterior) gkFalhar("checkpoint_parent_metadata_missing");
    }

    std::vector<const ArquivoDoCheckpoint*> mudados;
    for (const auto& a : arquivos)
      if (a.foiAlterado() && !a.restaurado) mudados.push_back(&a);
    if (mudados.size() > kGitCkMaxArquivos) gkFalhar("checkpoint_file_count_limit");
    std::vector<GitCkGravado> gravados;
    std::size_t total = 0;
    for (const auto* a : mudados) {
      std::string alvo = a->caminhoDestino.empty() ? a->caminho : a->caminhoDestino;
      if (std::filesystem::path(alvo).is_absolute())
        alvo = std::filesystem::path(alvo).lexically_relative(p.caminho).string();
      const std::string rel = gkRelativo(alvo);
      if (rel.starts_with(".zerezi/")) continue;
      auto bytes = gkLer(p, rel, kGkTetoArquivo, I::validador(*this));
      if (gkHash(bytes) != a->hashDepois) gkFalhar("checkpoint_changed_since_task");
      total += bytes ? bytes->size() : 0;
      if (total > kGitCkTotal) gkFalhar("checkpoint_total_limit");
      if (bytes && gitCkTemSegredo(*bytes)) gkFalhar("sensitive_checkpoint_content");
      auto mesmo = std::find_if(gravados.begin(), gravados.end(), [&](const auto& g) { return g.caminho == rel; });
      if (mesmo != gravados.end()) gravados.erase(mesmo);
      gravados.push_back({rel, std::move(bytes)});
    }
    if (gravados.empty()) co_return std::nullopt;

    PontoGitProjeto novo;
    if (anterior) novo.arquivos = anterior->arquivos;
    for (const auto& g : gravados) {
      const std::string h = gkHash(g.bytes);
      auto it = std::find_if(novo.arquivos.begin(), novo.arquivos.end(), [&](const auto& e) { return e.first == g.caminho; });
      if (it != novo.arquivos.end()) it->second = h;
      else novo.arquivos.emplace_back(g.caminho, h);
    }
    if (novo.arquivos.size() > kGitCkMaxArquivos) gkFalhar("checkpoint_file_count_limit");

    const std::string indice = repo.gitDir + "/zerezi-index-" + gkNonce();
    const AmbienteGk amb = gkAmbiente(indice);
    struct Apagar {
      std::string caminho;
      ~Apagar() {
        try {
          gkRemoverAdmin(caminho);
        } catch (...) {
        }
      }
    } apagar{indice};
    auto rt = gkTexto(p, {"read-tree", pai}, amb);
    co_await std::move(rt);
    for (const auto& g : gravados) {
      if (!g.bytes) {
        auto rm = gkTexto(p, {"update-index", "--force-remove", "--", g.caminho}, amb);
        co_await std::move(rm);
        continue;
      }
      auto ho = gkTexto(p, {"hash-object", "-w", "--stdin"}, amb, gitCkTexto(*g.bytes));
      const std::string blob = co_await std::move(ho);
      auto ls = gkTexto(p, {"ls-tree", pai, "--", g.caminho});
      const std::string modo = (co_await std::move(ls)).starts_with("100755 ") ? "100755" : "100644";
      auto ui = gkTexto(p, {"update-index", "--add", "--cacheinfo", modo + "," + blob + "," + g.caminho}, amb);
      co_await std::move(ui);
    }
    auto wt = gkTexto(p, {"write-tree"}, amb);
    const std::string arvore = co_await std::move(wt);
    novo.descricao = gitCkDescricao(descricao);
    auto ct = gkTexto(p, {"commit-tree", arvore, "-p", pai, "-m", "Zerezi: " + novo.descricao}, amb);
    novo.commit = co_await std::move(ct);
    novo.id = id;
    novo.base = repo.base;
    novo.branch = ramo;
    novo.criadoEm = gkAgoraIso();
    novo.branchUsuario = repo.branchUsuario;
    novo.pai = pai;
    novo.refExistia = ponta.has_value();
    auto js = I::json(*this, std::string(kGkPastaRegistros) + "/" + id + ".json", novo.toJson(), true);
    co_await std::move(js);
    auto ch = I::conferirHead(*this, repo);
    co_await std::move(ch);
    auto ur = gkTexto(p, {"update-ref", "refs/heads/" + ramo, novo.commit, ponta.value_or(zeros)});
    co_await std::move(ur);
    co_return novo;
  };
  auto t = GitCkInterno::exclusivo<std::optional<PontoGitProjeto>>(*this, std::move(acao));
  co_return co_await std::move(t);
}

} // namespace zerezi
