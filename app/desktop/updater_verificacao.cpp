// One check: the swap marker, the manifest, the notice of a new version and
// the package on disk, checked again or downloaded.
#include <glib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/desktop/notificacoes.hpp"
#include "app/desktop/updater.hpp"
#include "app/desktop/updater_privado.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "llm/transportes/registry.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "rede/llm_exception.hpp"
#include "sync/primitivas_cripto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPedacoDoHash = std::size_t{8} << 20;
constexpr auto kIntervaloDosRelatos = std::chrono::milliseconds(100);

std::string pastaDasAtualizacoes() { return plataforma::pastaDeSuporteDoAplicativo(); }

// The file being hashed, handed to the worker one chunk at a time.
struct LeituraDoHash {
  std::ifstream arquivo;
  primitivas::Sha256EmPartes sha;
  std::vector<char> pedaco = std::vector<char>(kPedacoDoHash);
};

} // namespace

base::Tarefa<void> Updater::verificarEBaixar(bool forcado) {
  if (fase == UpdateFase::checando || fase == UpdateFase::baixando || fase == UpdateFase::verificando ||
      fase == UpdateFase::instalando)
    co_return;
  if (fase == UpdateFase::pronto && !forcado) co_return;
  fase = UpdateFase::checando;
  erro.reset();
  notificar();
  try {
    auto passos = _verificarEBaixar(forcado);
    co_await std::move(passos);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    fase = UpdateFase::erro;
    erro = textoDaFalha(std::current_exception());
    notificar();
  }
}

base::Tarefa<void> Updater::_verificarEBaixar(bool forcado) {
  _conferirTrocaAnterior();
  auto leitura = _manifesto();
  UpdateInfo novo = co_await std::move(leitura);
  if (!info || info->versionCode != novo.versionCode) dispensado = false;
  info = std::move(novo);
  conferidoEm = std::chrono::system_clock::now();
  // Compared whole: a build number that cannot be read compares with nothing.
  const auto build = registry::buildCompletoDoApp();
  if (!build) throw std::runtime_error(t("o número desta versão não é conhecido; não dá para comparar atualizações"));
  if (info->versionCode <= *build) {
    fase = UpdateFase::parado;
    notificar();
    co_return;
  }
  buildDisponivel = info->versionCode;
  notificar();
  base::disparar(_avisarVersaoNova(*info), "[atualizacao] aviso de versão nova");

  if (versaoDaTrocaFalha && info->versionCode == *versaoDaTrocaFalha) {
    if (!forcado) {
      trocaNaoAplicada = true;
      erro = preencher(t("a atualização para {versao} não terminou. Feche outras janelas do Zerezi e toque em "
                         "Tentar de novo; o instalador oficial será aplicado por aqui."),
                       {{"versao", info->versionName}});
      fase = UpdateFase::erro;
      notificar();
      co_return;
    }
    trocaNaoAplicada = false;
  }
  if (!forcado && ((store && !store->autoUpdate()) || !info->autoUpdate)) {
    esperandoDecisao = true;
    fase = UpdateFase::parado;
    notificar();
    co_return;
  }
  esperandoDecisao = false;
  const auto pacote = info->pacoteLinux(modoLinux());
  if (!pacote) throw std::runtime_error(t("o manifesto não traz o pacote do Linux para esta instalação"));
  // Without the size nothing bounds the download nor tells the room it needs.
  if (pacote->tamanho < 1) throw std::runtime_error(t(atualizacao::kSemTamanho));
  if (forcado) recusado.reset();
  if (recusado && recusado->pacote == *pacote) throw std::runtime_error(recusado->texto);

  // Made, or found to be this user's alone, before anything in it is read.
  pastaDosPacotes();
  const std::string destino = _destino(*info, pacote->url);
  std::error_code ec;
  if (fs::exists(destino, ec)) {
    fase = UpdateFase::verificando;
    progresso = 0;
    baixado = 0;
    bytesPorSegundo = 0;
    const auto tam = fs::file_size(destino, ec);
    total = ec ? 0 : static_cast<std::int64_t>(tam);
    notificar();
    auto conferir = _confere(destino, pacote->sha256);
    if (co_await std::move(conferir)) {
      arquivoPronto = destino;
      sha256DoPronto = pacote->sha256;
      fase = UpdateFase::pronto;
      notificar();
      co_return;
    }
  }
  auto download = _baixar(*pacote, destino);
  co_await std::move(download);
}

void Updater::_conferirTrocaAnterior() {
  if (trocaConferida) return;
  trocaConferida = true;
  std::int64_t versao = 0;
  try {
    const fs::path marca = fs::path(pastaDasAtualizacoes()) / "troca-tentada.txt";
    std::error_code ec;
    if (!fs::exists(marca, ec)) return;
    std::ifstream in(marca);
    std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    gchar* c = g_strstrip(g_strdup(texto.c_str()));
    gint64 v = 0;
    if (!g_ascii_string_to_signed(c, 10, G_MININT64, G_MAXINT64, &v, nullptr)) v = 0;
    g_free(c);
    versao = v;
    fs::remove(marca, ec);
  } catch (const std::exception&) {
    return;
  }
  if (const auto build = registry::buildCompletoDoApp(); build && *build < versao) versaoDaTrocaFalha = versao;
}

base::Tarefa<void> Updater::_avisarVersaoNova(UpdateInfo novo) {
  const std::int64_t v = novo.versionCode;
  if (!ehMaisNova(v)) co_return;
  // However this ends, a ready notice held meanwhile goes out after it.
  struct Anuncio {
    Updater* u;
    explicit Anuncio(Updater* u) : u(u) { u->anunciando_ = true; }
    ~Anuncio() {
      u->anunciando_ = false;
      if (auto titulo = std::exchange(u->prontoAdiado_, std::nullopt)) u->_avisarPronto(std::move(*titulo));
    }
  } anuncio(this);
  try {
    if (!store || store->versaoNovaAvisada() >= v) co_return;
    // Written before anything shows, so a version is announced at most once.
    auto gravar = store->setVersaoNovaAvisada(v);
    co_await std::move(gravar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    co_return;
  }
  auto aviso = Notificacoes::instance().avisarAtualizacao(
      t("Atualizar"), t("Clique para atualizar."),
      preencher(t("Chat Zerezi IA {versao} chegou"), {{"versao", novo.versionName}}));
  const bool mostrou = co_await std::move(aviso);
  LogLocal::instance().registrar("atualizacao_aviso_sistema", {{"versao", v}, {"mostrou", mostrou}},
                                 mostrou ? NivelDoLog::info : NivelDoLog::aviso);
}

std::string Updater::_destino(const UpdateInfo& u, const std::string& endereco) {
  return (fs::path(pastaDasAtualizacoes()) / atualizacao::kPastaDosPacotes /
          ("varnoque-zu-" + std::to_string(u.versionCode) + "." + extensaoDoPacoteLinux(endereco)))
      .string();
}

base::Tarefa<void> Updater::_validarEspacoParaAtualizacao(std::int64_t ja, std::string destino, std::int64_t tamanho) {
  if (tamanho < 1) co_return;
  std::vector<std::pair<std::string, std::int64_t>> precisa;
  precisa.emplace_back(fs::path(destino).parent_path().string(), bytesNecessariosNoVolumeDeDownload(ja, tamanho));
  if (modoLinux() == ModoInstalacaoLinux::portatil) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      const std::string pai = exe.parent_path().parent_path().string();
      const std::int64_t extracao = 3 * tamanho + 268435456;
      auto it = std::find_if(precisa.begin(), precisa.end(), [&](const auto& p) { return p.first == pai; });
      if (it == precisa.end())
        precisa.emplace_back(pai, extracao);
      else if (it->second < extracao)
        it->second = extracao;
    }
  }
  for (const auto& [pasta, necessario] : precisa) {
    std::optional<std::int64_t> livre;
    if (espacoLivre) {
      auto leitura = espacoLivre(pasta);
      livre = co_await std::move(leitura);
    }
    if (!livre) {
      LogLocal::instance().registrar("atualizacao_espaco_indisponivel", {{"destino", pasta}}, NivelDoLog::aviso);
      continue;
    }
    if (*livre < necessario) throw EspacoAtualizacaoInsuficiente(*livre, necessario);
  }
}

base::Tarefa<bool> Updater::_confere(std::string arquivo, std::string esperado) {
  std::error_code ec;
  if (esperado.empty() || !fs::is_regular_file(arquivo, ec)) co_return false;
  const auto tam = fs::file_size(arquivo, ec);
  if (ec) co_return false;
  const auto comprimento = static_cast<std::int64_t>(tam);
  total = comprimento;
  baixado = 0;
  progresso = 0;
  auto leitura = std::make_shared<LeituraDoHash>();
  leitura->arquivo.open(arquivo, std::ios::binary);
  if (!leitura->arquivo) co_return false;
  std::int64_t lidos = 0;
  std::optional<std::chrono::steady_clock::time_point> ultimo;
  for (;;) {
    // Reading and hashing run on a worker; the loop only hears of the progress.
    auto passo = base::emTrabalhador([leitura]() -> std::int64_t {
      leitura->arquivo.read(leitura->pedaco.data(), static_cast<std::streamsize>(leitura->pedaco.size()));
      const auto n = leitura->arquivo.gcount();
      if (n > 0) leitura->sha.somar(leitura->pedaco.data(), static_cast<std::size_t>(n));
      if (leitura->arquivo.bad()) return -1;
      return static_cast<std::int64_t>(n);
    });
    const std::int64_t n = co_await std::move(passo);
    if (n < 0) co_return false;
    if (n == 0) break;
    lidos += n;
    const auto agora = std::chrono::steady_clock::now();
    if (!ultimo || agora - *ultimo >= kIntervaloDosRelatos || lidos == comprimento) {
      ultimo = agora;
      baixado = lidos;
      progresso = comprimento > 0 ? static_cast<double>(lidos) / static_cast<double>(comprimento) : 0;
      notificar();
    }
  }
  auto fechar = base::emTrabalhador([leitura] { return leitura->sha.fechar(); });
  const std::string digest = co_await std::move(fechar);
  co_return digest == esperado;
}

void Updater::_limparAntigos(const std::string& mantido) {
  try {
    const fs::path m(mantido);
    gchar* e = g_ascii_strdown(m.extension().string().c_str(), -1);
    const std::string ext = e;
    g_free(e);
    for (const auto& entrada : fs::directory_iterator(m.parent_path())) {
      if (!entrada.is_regular_file() || entrada.is_symlink()) continue;
      const std::string nome = entrada.path().filename().string();
      gchar* x = g_ascii_strdown(entrada.path().extension().string().c_str(), -1);
      const bool mesma = ext == x;
      g_free(x);
      if (nome.rfind("varnoque-zu-", 0) == 0 && mesma && nome != m.filename().string()) fs::remove(entrada.path());
    }
    // Packages once kept beside the settings, before they had a folder of their own.
    for (const auto& entrada : fs::directory_iterator(m.parent_path().parent_path())) {
      if (!entrada.is_regular_file() || entrada.is_symlink()) continue;
      if (entrada.path().filename().string().rfind("varnoque-zu-", 0) == 0) fs::remove(entrada.path());
    }
  } catch (const std::exception&) {}
}

} // namespace zerezi
