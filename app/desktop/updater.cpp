#include "app/desktop/updater.hpp"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "app/desktop/updater_privado.hpp"
#include "llm/transportes/registry.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// Always a point before the decimal, whatever the locale.
std::string umDecimal(double v, const char* unidade) {
  char b[64];
  const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 1);
  return std::string(b, r.ptr) + " " + unidade;
}

} // namespace

EspacoAtualizacaoInsuficiente::EspacoAtualizacaoInsuficiente(std::int64_t livre_, std::int64_t necessario_)
    : std::runtime_error(preencher(
          t("Pouco espaço para atualizar. Há {livre} livres; libere pelo menos {falta} e "
            "tente novamente."),
          {{"livre", Updater::formatarBytes(livre_)}, {"falta", Updater::formatarBytes(necessario_ - livre_)}})),
      livre(livre_), necessario(necessario_) {}

Updater::Updater() : ancoras(AncorasDaAtualizacao::daCompilacao()) {
  espacoLivre = [](std::string pasta) { return atualizacao::espacoLivreNaPasta(std::move(pasta)); };
}

Updater& Updater::instance() {
  static Updater* u = new Updater();
  return *u;
}

std::function<void()> Updater::ouvir(std::function<void()> ouvinte) {
  const int id = ++proximoOuvinte_;
  ouvintes_.emplace_back(id, std::move(ouvinte));
  return [this, id] { std::erase_if(ouvintes_, [id](const auto& o) { return o.first == id; }); };
}

void Updater::notificar() {
  // A listener may remove itself or another while being told.
  const auto copia = ouvintes_;
  for (const auto& [id, ouvinte] : copia)
    if (std::any_of(ouvintes_.begin(), ouvintes_.end(), [id](const auto& o) { return o.first == id; })) ouvinte();
}

void Updater::vigiar() {
  pararDeVigiar();
  vigia_ = g_timeout_add_seconds(
      60,
      [](gpointer) -> gboolean {
        auto& u = Updater::instance();
        const auto f = u.fase;
        if (f != UpdateFase::pronto && f != UpdateFase::baixando && f != UpdateFase::verificando &&
            f != UpdateFase::instalando)
          base::disparar(u.verificarEBaixar(), "[atualizacao] verificação periódica");
        return G_SOURCE_CONTINUE;
      },
      nullptr);
}

void Updater::pararDeVigiar() {
  if (vigia_) g_source_remove(vigia_);
  vigia_ = 0;
}

void Updater::dispensar() {
  // A mandatory update keeps its banner.
  if (info && info->obrigatoria) return;
  dispensado = true;
  notificar();
}

bool Updater::bloqueadaPorTrabalho() const { return temTrabalho ? temTrabalho() : false; }

std::string Updater::tamanhoTotal() const { return formatarBytes(total); }
std::string Updater::tamanhoBaixado() const { return formatarBytes(baixado); }

std::string Updater::velocidade() const {
  if (bytesPorSegundo <= 0) return {};
  return formatarBytes(static_cast<std::int64_t>(bytesPorSegundo)) + "/s";
}

std::optional<std::chrono::seconds> Updater::tempoRestante() const {
  if (bytesPorSegundo <= 0 || baixado >= total) return std::nullopt;
  const double s = std::ceil(static_cast<double>(total - baixado) / bytesPorSegundo);
  return std::chrono::seconds(static_cast<std::int64_t>(std::clamp(s, 1.0, 86400.0)));
}

std::string Updater::tempoRestanteTexto() const {
  const auto r = tempoRestante();
  if (!r) return {};
  const auto s = r->count();
  if (s < 60) return "~" + std::to_string(s) + "s";
  return "~" + std::to_string((s + 59) / 60) + " min";
}

std::string Updater::linhaDosTamanhos() const {
  std::string s = tamanhoBaixado();
  if (total >= 1) s += " / " + tamanhoTotal();
  if (const std::string v = velocidade(); !v.empty()) s += " · " + v;
  if (const std::string r = tempoRestanteTexto(); !r.empty()) s += " · " + r;
  return s;
}

std::string Updater::percentual() const { return std::to_string(static_cast<long>(std::lround(progresso * 100))); }

std::string Updater::formatarBytes(std::int64_t n) {
  const double v = n < 0 ? 0.0 : static_cast<double>(n);
  if (v < 1024) return std::to_string(static_cast<std::int64_t>(std::llround(v))) + " B";
  if (v < 1048576.0) return umDecimal(v / 1024, "KB");
  if (v < 1073741824.0) return umDecimal(v / 1048576.0, "MB");
  return umDecimal(v / 1073741824.0, "GB");
}

bool Updater::ehMaisNova(std::int64_t versionCode) {
  const auto build = registry::buildCompletoDoApp();
  return build && versionCode > *build;
}

std::string Updater::extensaoDoPacoteLinux(const std::string& endereco) {
  std::string caminho = endereco;
  if (GUri* uri = g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    caminho = g_uri_get_path(uri);
    g_uri_unref(uri);
  }
  gchar* baixo = g_ascii_strdown(caminho.c_str(), -1);
  const bool deb = g_str_has_suffix(baixo, ".deb");
  g_free(baixo);
  return deb ? "deb" : "tar.gz";
}

std::int64_t bytesNecessariosNoVolumeDeDownload(std::int64_t jaBaixado, std::int64_t tamanho) {
  if (tamanho < 1) return 0;
  return tamanho + std::clamp<std::int64_t>(tamanho - jaBaixado, 0, tamanho) + 134217728;
}

// ---- installing ----

void Updater::_pararOcioso() {
  if (ocioso_) g_source_remove(ocioso_);
  ocioso_ = 0;
}

base::Tarefa<void> Updater::instalar() {
  if (bloqueadaPorTrabalho()) {
    _adiarAteFicarOcioso();
    co_return;
  }
  _pararOcioso();
  if (aguardandoOcioso) {
    aguardandoOcioso = false;
    notificar();
  }
  std::error_code ec;
  if (arquivoPronto && std::filesystem::exists(*arquivoPronto, ec)) {
    fase = UpdateFase::instalando;
    notificar();
    auto instalacao = _instalarLinux(*arquivoPronto);
    co_await std::move(instalacao);
    co_return;
  }
  arquivoPronto.reset();
  fase = UpdateFase::parado;
  notificar();
  auto verificacao = verificarEBaixar(true);
  co_await std::move(verificacao);
}

void Updater::_adiarAteFicarOcioso() {
  aguardandoOcioso = true;
  notificar();
  if (ocioso_) return;
  ocioso_ = g_timeout_add_seconds(
      1,
      [](gpointer) -> gboolean {
        auto& u = Updater::instance();
        if (u.bloqueadaPorTrabalho()) return G_SOURCE_CONTINUE;
        u.ocioso_ = 0;
        base::disparar(u.instalar(), "[atualizacao] instalar depois do trabalho");
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

} // namespace zerezi
