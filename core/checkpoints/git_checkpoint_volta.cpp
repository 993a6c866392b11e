// Returning the work tree to a git checkpoint, with a backup made first so
// that the return itself can be undone.
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/git_checkpoint_privado.hpp"
#include "core/projetos/aplicacao_bytes_exatos.hpp"

namespace zerezi {

using namespace git_ck;

namespace {

std::string voltaTexto(const BytesGk& b) { return std::string(b.begin(), b.end()); }

Checkpoints& voltaCofre(Checkpoints* c) { return c ? *c : Checkpoints::instance(); }

std::string voltaRelativo(const Projeto& p, const std::string& absoluto) {
  return std::filesystem::path(absoluto).lexically_relative(p.caminho).string();
}

} // namespace

base::Tarefa<std::optional<CheckpointDoTurno>> CheckpointsGitProjeto::voltar(PontoGitProjeto alvoDado,
                                                                             bool confirmado) {
  using I = GitCkInterno;
  I::escrita(*this, confirmado);
  std::function<base::Tarefa<std::optional<CheckpointDoTurno>>()> acao =
      [this, alvoDado]() -> base::Tarefa<std::optional<CheckpointDoTurno>> {
    if (projeto_->remoto()) {
      auto remoto = I::voltarRemoto(*this, alvoDado);
      co_return co_await std::move(remoto);
    }
    const Projeto& p = *projeto_;
    const auto v = I::validador(*this);
    auto tr = I::raiz(*this);
    const RepositorioGit repo = co_await std::move(tr);
    auto tc = I::conhecido(*this, alvoDado);
    const PontoGitProjeto alvo = co_await std::move(tc);
    TravasDoGit travas(repo.gitDir, v);
    auto ch = I::conferirHead(*this, repo);
    co_await std::move(ch);

    auto tl = listar();
    const auto todos = co_await std::move(tl);
    auto tp = I::ref(*this, "refs/heads/" + alvo.branch);
    const auto ponta = co_await std::move(tp);
    std::optional<PontoGitProjeto> atual;
    if (ponta) {
      auto tn = I::pontoNaPonta(*this, todos, alvo.branch, *ponta);
      atual = co_await std::move(tn);
    }
    if (!atual) gkFalhar("checkpoint_base_changed");
    if (repo.base != alvo.base || repo.branchUsuario != alvo.branchUsuario) gkFalhar("checkpoint_base_changed");
    auto td = gkIndicePreparado(p);
    if (co_await std::move(td)) gkFalhar("user_index_not_clean");

    std::vector<std::string> caminhos;
    for (const auto& [c, _] : atual->arquivos) caminhos.push_back(c);
    for (const auto& [c, _] : alvo.arquivos)
      if (std::find(caminhos.begin(), caminhos.end(), c) == caminhos.end()) caminhos.push_back(c);
    std::vector<std::string> diff = {"diff", "--no-ext-diff", "--no-textconv", "--binary", atual->commit,
                                     alvo.commit, "--"};
    diff.insert(diff.end(), caminhos.begin(), caminhos.end());
    auto tdiff = gkGit(p, diff, {}, std::nullopt, kGkTetoPatch);
    const auto patch = co_await std::move(tdiff);
    if (patch.status != 0) gkFalhar("git_operation_failed");
    if (gkAparado(patch.saida).empty()) co_return std::nullopt;

    // The file must still hold what the newest checkpoint recorded.
    auto conferir = [&](const std::string& caminho) {
      auto bytes = gkLer(p, caminho, kGkTetoArquivo, v);
      if (gkHash(bytes) != atual->hashDe(caminho).value_or("-")) gkFalhar("checkpoint_changed_since_task");
      return bytes;
    };
    Checkpoints& cofre = voltaCofre(cofre_);
    const std::string id = "voltar-" + gkNonce();
    std::optional<CheckpointDoTurno> backup;
    std::map<std::string, int> modos;
    std::map<std::string, std::optional<BytesGk>> alvos;
    std::map<std::string, std::optional<BytesGk>> atuais;
    for (const auto& caminho : caminhos) {
      const std::string rel = gkRelativo(caminho);
      const std::string absoluto = gkJuntar(p.caminho, rel);
      auto bytes = conferir(rel);
      if (bytes) {
        if (auto modo = gkModo(p, rel)) modos[absoluto] = *modo & 0777;
      }
      I::validar(*this);
      OpcoesDeGuarda guarda;
      if (modos.count(absoluto)) guarda.modoAntesPosix = modos[absoluto];
      guarda.contexto = v;
      auto tg = cofre.guardarAntes(backup, bytes.value_or(BytesGk{}), absoluto, bytes.has_value(), id, guarda);
      backup = co_await std::move(tg);
      I::validar(*this);
      atuais[absoluto] = bytes;
      auto te = gkGit(p, {"cat-file", "-e", alvo.commit + ":" + rel});
      if ((co_await std::move(te)).status != 0) {
        cofre.guardarAusenciaDepois(*backup, absoluto, v);
        alvos[absoluto] = std::nullopt;
        continue;
      }
      auto ts = gkGit(p, {"show", alvo.commit + ":" + rel}, {}, std::nullopt, kGkTetoArquivo);
      const auto mostrado = co_await std::move(ts);
      if (mostrado.status != 0) gkFalhar("checkpoint_blob_unavailable");
      BytesGk conteudo(mostrado.saida.begin(), mostrado.saida.end());
      const std::string esperado = alvo.hashDe(rel).value_or(gkHash(conteudo));
      if (gkHash(conteudo) != esperado) gkFalhar("checkpoint_blob_mismatch");
      for (auto& a : backup->arquivos)
        if (a.caminho == absoluto) a.hashDepois = esperado;
      alvos[absoluto] = std::move(conteudo);
    }
    modosPosix_[id] = modos;
    auto sb = I::salvarBackup(*this, *backup);
    co_await std::move(sb);
    for (const auto& caminho : caminhos) conferir(caminho);

    std::vector<TrocaDeBytesExatos> trocas;
    for (const auto& caminho : caminhos) {
      const std::string rel = gkRelativo(caminho);
      const std::string absoluto = gkJuntar(p.caminho, rel);
      auto agora = conferir(rel);
      std::optional<int> novos;
      const auto& conteudo = alvos[absoluto];
      if (conteudo) {
        auto tls = gkTexto(p, {"ls-tree", alvo.commit, "--", rel});
        const bool executavel = (co_await std::move(tls)).starts_with("100755 ");
        const int base = modos.count(absoluto) ? modos[absoluto] : 0644;
        novos = executavel ? (base | 0111) : (base & ~0111);
      }
      for (auto& a : backup->arquivos)
        if (a.caminho == absoluto) a.modoDepoisPosix = novos;
      TrocaDeBytesExatos troca;
      troca.caminho = absoluto;
      troca.antes = agora;
      troca.depois = conteudo;
      troca.modoDepois = novos;
      if (modos.count(absoluto)) troca.modoAntes = modos[absoluto];
      trocas.push_back(std::move(troca));
    }
    auto sb2 = I::salvarBackup(*this, *backup);
    co_await std::move(sb2);
    I::validar(*this);
    auto aplicar = aplicarBytesExatos(p, std::move(trocas), v);
    co_await std::move(aplicar);
    for (const auto& a : backup->arquivos)
      if (gkHash(gkLer(p, voltaRelativo(p, a.caminho), kGkTetoArquivo, v)) != a.hashDepois)
        gkFalhar("checkpoint_changed_after_restore");
    co_return backup;
  };
  auto t = GitCkInterno::exclusivo<std::optional<CheckpointDoTurno>>(*this, std::move(acao));
  co_return co_await std::move(t);
}

base::Tarefa<void> GitCkInterno::salvarBackup(S& s, CheckpointDoTurno backup) {
  nlohmann::ordered_json m = {{"projeto", projeto(s).identidadeNoCatalogo()}, {"backup", backup.toJson()}};
  const auto it = s.modosPosix_.find(backup.id);
  if (it != s.modosPosix_.end()) {
    nlohmann::ordered_json modos = nlohmann::ordered_json::object();
    for (const auto& [c, bits] : it->second) modos[c] = bits;
    m["modos_posix"] = modos;
  }
  if (projeto(s).remoto()) {
    auto r = gravarRegistroRemoto(s, "backup-" + backup.id + ".json", m);
    co_await std::move(r);
    co_return;
  }
  auto t = json(s, std::string(kGkPastaRegistros) + "/backup-" + backup.id + ".json", m, false);
  co_await std::move(t);
}

void GitCkInterno::validarBackup(S& s, const CheckpointDoTurno& backup) {
  static const std::regex kId("^voltar-[0-9]+-[0-9]+$");
  static const std::regex kHash("^[a-f0-9]{64}$");
  const Projeto& p = projeto(s);
  if (!std::regex_match(backup.id, kId) || backup.arquivos.size() > 100) gkFormato("invalid_checkpoint_backup");
  for (const auto& a : backup.arquivos) {
    const std::string rel = gkRelativo(voltaRelativo(p, a.caminho));
    const std::string referencia =
        (std::filesystem::path(gkSha256(backup.id)) / (gkSha256(a.caminho) + ".bin")).string();
    if (rel.starts_with(".zerezi/") || !a.caminhoDestino.empty() || a.referencia != referencia ||
        (!a.hashAntes.empty() && !std::regex_match(a.hashAntes, kHash)) ||
        (a.hashDepois != "-" && !std::regex_match(a.hashDepois, kHash)))
      gkFormato("invalid_checkpoint_backup");
  }
}

std::optional<CheckpointDoTurno> GitCkInterno::backupDoRegistro(S& s, const BytesGk& bytes) {
  const Projeto& p = projeto(s);
  const std::string texto = voltaTexto(bytes);
  if (!g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr))
    gkFormato("invalid_checkpoint_backup");
  const auto m = nlohmann::ordered_json::parse(texto);
  if (!m.is_object()) gkFormato("invalid_checkpoint_backup");
  if (!m.contains("projeto") || m["projeto"] != p.identidadeNoCatalogo() || !m.contains("backup")) return std::nullopt;
  auto backup = CheckpointDoTurno::fromJson(m["backup"]);
  if (!backup) return std::nullopt;
  validarBackup(s, *backup);
  if (m.contains("modos_posix")) {
    const auto& modos = m["modos_posix"];
    if (!modos.is_object() || modos.size() > 100) gkFormato("invalid_checkpoint_modes");
    std::map<std::string, int> lidos;
    for (const auto& [c, bits] : modos.items()) {
      const bool deUmArquivo = std::any_of(backup->arquivos.begin(), backup->arquivos.end(),
                                           [&](const ArquivoDoCheckpoint& a) { return a.caminho == c; });
      if (!deUmArquivo || !bits.is_number_integer() || bits.get<int>() < 0 || bits.get<int>() > 511)
        gkFormato("invalid_checkpoint_modes");
      lidos[c] = bits.get<int>();
    }
    s.modosPosix_[backup->id] = lidos;
  }
  return backup;
}

base::Tarefa<std::vector<CheckpointDoTurno>> GitCkInterno::backups(S& s) {
  static const std::regex kNome("^backup-voltar-[0-9]+-[0-9]+\\.json$");
  const Projeto& p = projeto(s);
  const auto v = validador(s);
  auto tr = raiz(s);
  co_await std::move(tr);
  gkSemLink(p, kGkPastaRegistros, v);
  const std::string pasta = gkJuntar(p.caminho, kGkPastaRegistros);
  auto existe = Projetos::instance().existe(pasta, p);
  if (!co_await std::move(existe)) co_return std::vector<CheckpointDoTurno>{};
  auto listagem = Projetos::instance().listar(pasta, p);
  const auto itens = co_await std::move(listagem);
  validar(s);
  std::vector<std::string> nomes;
  for (const auto& item : itens)
    if (!item.pasta && std::regex_match(item.nome, kNome)) nomes.push_back(item.nome);
  if (nomes.size() > 40) nomes.erase(nomes.begin(), nomes.end() - 40);
  std::vector<CheckpointDoTurno> r;
  for (const auto& nome : nomes) {
    const auto bytes = gkLer(p, std::string(kGkPastaRegistros) + "/" + nome, kGkTetoRegistro, v);
    if (!bytes) continue;
    if (auto backup = backupDoRegistro(s, *bytes)) r.push_back(std::move(*backup));
  }
  std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.criadoEm > b.criadoEm; });
  co_return r;
}

base::Tarefa<std::vector<CheckpointDoTurno>> CheckpointsGitProjeto::listarBackups() {
  if (projeto_->remoto()) {
    auto remoto = GitCkInterno::backupsRemotos(*this);
    co_return co_await std::move(remoto);
  }
  auto t = GitCkInterno::backups(*this);
  co_return co_await std::move(t);
}

base::Tarefa<ResultadoDeRestauracao> CheckpointsGitProjeto::restaurarBackup(CheckpointDoTurno dado, bool confirmado) {
  using I = GitCkInterno;
  I::escrita(*this, confirmado);
  std::function<base::Tarefa<ResultadoDeRestauracao>()> acao = [this, dado]() -> base::Tarefa<ResultadoDeRestauracao> {
    if (projeto_->remoto()) {
      auto remoto = I::restaurarBackupRemoto(*this, dado);
      co_return co_await std::move(remoto);
    }
    const Projeto& p = *projeto_;
    const auto v = I::validador(*this);
    auto tr = I::raiz(*this);
    const RepositorioGit repo = co_await std::move(tr);
    TravasDoGit travas(repo.gitDir, v);
    auto ch = I::conferirHead(*this, repo);
    co_await std::move(ch);
    auto tl = I::backups(*this);
    auto lista = co_await std::move(tl);
    auto it = std::find_if(lista.begin(), lista.end(), [&](const auto& b) { return b.id == dado.id; });
    if (it == lista.end()) gkFalhar("unknown_checkpoint_backup");
    CheckpointDoTurno backup = std::move(*it);
    for (const auto& a : backup.arquivos) gkLer(p, voltaRelativo(p, a.caminho), kGkTetoArquivo, v);
    I::validar(*this);
    OpcoesDeRestauracao opcoes;
    opcoes.validar = v;
    const auto modos = modosPosix_.find(backup.id);
    if (modos != modosPosix_.end()) opcoes.modosPosix = modos->second;
    opcoes.lerAtual = [&p, v](std::string caminho) -> base::Tarefa<EstadoDoArquivo> {
      auto bytes = gkLer(p, voltaRelativo(p, caminho), kGkTetoArquivo, v);
      co_return EstadoDoArquivo{bytes.value_or(BytesGk{}), bytes.has_value()};
    };
    std::map<std::string, std::string> depois;
    for (const auto& a : backup.arquivos) depois[a.caminho] = a.hashDepois;
    opcoes.antesDeRestaurar = [&p, v, depois](std::string caminho) -> base::Tarefa<void> {
      const auto it = depois.find(caminho);
      if (it == depois.end() || gkHash(gkLer(p, voltaRelativo(p, caminho), kGkTetoArquivo, v)) != it->second)
        gkFalhar("checkpoint_changed_since_task");
      v();
      co_return;
    };
    auto restaurar = voltaCofre(cofre_).restaurar(backup, &p, std::move(opcoes));
    ResultadoDeRestauracao resultado = co_await std::move(restaurar);
    I::validar(*this);
    auto sb = I::salvarBackup(*this, backup);
    co_await std::move(sb);
    co_return resultado;
  };
  auto t = GitCkInterno::exclusivo<ResultadoDeRestauracao>(*this, std::move(acao));
  co_return co_await std::move(t);
}

} // namespace zerezi
