#include "ui/avisos_na_tela/aviso_no_topo.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "ui/avisos_na_tela/aviso_flutuante.hpp"

namespace zerezi {

namespace aviso_no_topo {

namespace {

constexpr std::array<std::string_view, 9> kIconesDeSucesso = {
    "object-select",   "object-select-symbolic",   "emblem-ok",          "emblem-ok-symbolic",
    "emblem-default",  "emblem-default-symbolic",  "process-completed",  "process-completed-symbolic",
    "checkbox-checked-symbolic"};
constexpr std::array<std::string_view, 11> kIconesDeErro = {
    "dialog-error",     "dialog-error-symbolic",   "dialog-warning",  "dialog-warning-symbolic",
    "network-error",    "network-error-symbolic",  "network-offline", "network-offline-symbolic",
    "network-wireless-offline-symbolic", "computer-fail-symbolic", "software-update-urgent-symbolic"};
constexpr std::array<std::string_view, 5> kComecosDeErro = {"erro", "falha", "falhou", "não consegui",
                                                            "não foi possível"};

template <std::size_t N>
bool um(const std::array<std::string_view, N>& lista, const std::string& v) {
  return !v.empty() && std::find(lista.begin(), lista.end(), v) != lista.end();
}

struct Caminhada {
  std::vector<std::string> textos;
  std::string icone;
};

bool ler(GtkWidget* w, Caminhada& c) {
  if (!w) return true;
  if (GTK_IS_LABEL(w)) {
    const std::string texto = base::aparar(gtk_label_get_text(GTK_LABEL(w)));
    if (!texto.empty()) c.textos.push_back(texto);
    return true;
  }
  if (GTK_IS_IMAGE(w)) {
    // An icon, not a picture.
    if (gtk_image_get_storage_type(GTK_IMAGE(w)) == GTK_IMAGE_EMPTY) return true;
    if (gtk_image_get_storage_type(GTK_IMAGE(w)) != GTK_IMAGE_ICON_NAME) return false;
    const gchar* nome = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(w), &nome, nullptr);
    if (c.icone.empty() && nome) c.icone = nome;
    return true;
  }
  const GType tipo = G_OBJECT_TYPE(w);
  const bool linha = tipo == GTK_TYPE_BOX || tipo == GTK_TYPE_GRID || tipo == GTK_TYPE_FLOW_BOX ||
                     tipo == GTK_TYPE_FLOW_BOX_CHILD;
  const bool envoltorio = tipo == GTK_TYPE_ALIGNMENT || tipo == GTK_TYPE_EVENT_BOX;
  if (!linha && !envoltorio) return false;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  bool legivel = true;
  for (GList* l = filhos; l && legivel; l = l->next) legivel = ler(GTK_WIDGET(l->data), c);
  g_list_free(filhos);
  return legivel;
}

} // namespace

std::optional<double> matiz(std::uint32_t rgb) {
  const double r = ((rgb >> 16) & 0xff) / 255.0;
  const double g = ((rgb >> 8) & 0xff) / 255.0;
  const double b = (rgb & 0xff) / 255.0;
  const double maior = std::max({r, g, b});
  const double menor = std::min({r, g, b});
  const double l = (maior + menor) / 2;
  const double d = maior - menor;
  const double s = d == 0 ? 0 : d / (1 - std::abs(2 * l - 1));
  if (s < 0.35 || l < 0.2 || l > 0.85) return std::nullopt;
  double h;
  if (maior == r) h = std::fmod((g - b) / d, 6.0);
  else if (maior == g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  h *= 60;
  if (h < 0) h += 360;
  return h;
}

bool ehErro(std::optional<std::uint32_t> cor, const std::string& icone, const std::string& texto) {
  if (um(kIconesDeErro, icone)) return true;
  if (cor) {
    if (const auto h = matiz(*cor); h && (*h < 20 || *h > 340)) return true;
  }
  const std::string baixo = base::minusculas(texto);
  return std::any_of(kComecosDeErro.begin(), kComecosDeErro.end(),
                     [&](std::string_view c) { return baixo.starts_with(c); });
}

bool ehSucesso(std::optional<std::uint32_t> cor, const std::string& icone) {
  if (um(kIconesDeSucesso, icone)) return true;
  if (!cor) return false;
  const auto h = matiz(*cor);
  return h && *h > 90 && *h < 160;
}

Leitura lerConteudo(GtkWidget* conteudo) {
  Caminhada c;
  Leitura r;
  r.legivel = ler(conteudo, c) && !c.textos.empty();
  if (!r.legivel) return r;
  for (const auto& t : c.textos) r.texto += (r.texto.empty() ? "" : " ") + t;
  r.icone = std::move(c.icone);
  return r;
}

} // namespace aviso_no_topo

FaixaCompartilhada faixaDoSnackBar(const AvisoNoTopo& a) {
  using namespace aviso_no_topo;
  FaixaDoAviso::CamposDoApp c;
  c.duracao = a.duracao;
  if (a.duracao == kDuracaoPadraoDoAviso)
    c.duracao = a.rotuloDaAcao.empty() ? std::chrono::milliseconds(5000) : std::chrono::milliseconds(8000);
  c.persistente = a.persistente;
  if (!a.rotuloDaAcao.empty()) {
    c.rotuloDaAcao = a.rotuloDaAcao;
    c.aoAgir = a.acao;
  }
  if (const std::string* flutuante = textoDoConteudoDoAviso(a.conteudo)) {
    c.texto = *flutuante;
    c.tom = TomDoAviso::erro;
    return FaixaDoAviso::doApp(std::move(c));
  }
  if (a.conteudo) {
    Leitura l = lerConteudo(a.conteudo);
    if (l.legivel) {
      c.texto = std::move(l.texto);
      c.icone = std::move(l.icone);
    } else {
      c.conteudo = a.conteudo;
      c.id = "app:" + std::to_string(reinterpret_cast<std::uintptr_t>(a.conteudo));
    }
  } else {
    c.texto = a.texto;
    c.icone = a.icone;
  }
  c.tom = ehErro(a.cor, c.icone, c.texto) ? TomDoAviso::erro
          : ehSucesso(a.cor, c.icone)    ? TomDoAviso::sucesso
                                         : TomDoAviso::info;
  return FaixaDoAviso::doApp(std::move(c));
}

namespace {

GtkWidget* sobreposicaoAcima(GtkWidget* w) {
  for (; w; w = gtk_widget_get_parent(w)) {
    if (GTK_IS_OVERLAY(w)) return w;
  }
  return nullptr;
}

// A modal panel over the window hides the app's notices: a screen inside one
// that has an overlay of its own shows them there.
GtkWidget* sobreposicaoDoPainel(GtkWidget* tela) {
  GtkWidget* topo = tela ? gtk_widget_get_toplevel(tela) : nullptr;
  if (!topo || !GTK_IS_WINDOW(topo) || !gtk_window_get_modal(GTK_WINDOW(topo)) ||
      !gtk_window_get_transient_for(GTK_WINDOW(topo)))
    return nullptr;
  return sobreposicaoAcima(tela);
}

GtkWidget* mostrar(GtkWidget* overlay, const AvisoNoTopo& aviso) {
  FaixaCompartilhada f = faixaDoSnackBar(aviso);
  // A content that was read is not shown: drop the caller's floating reference.
  if (aviso.conteudo && g_object_is_floating(aviso.conteudo)) {
    g_object_ref_sink(aviso.conteudo);
    g_object_unref(aviso.conteudo);
  }
  FaixasDoTopo& faixas = FaixasDoTopo::instance();
  faixas.mostrar(f, overlay);
  return faixas.faixaDe(f.get());
}

} // namespace

void avisarNoTopo(AvisoNoTopo aviso) {
  GtkWidget* o = FaixasDoTopo::sobreposicao();
  if (!o) {
    Navegador* n = Navegador::raiz();
    o = n ? n->sobreposicao() : nullptr;
  }
  mostrar(o, aviso);
}

GtkWidget* avisarNoTopo(GtkWidget* tela, AvisoNoTopo aviso) {
  GtkWidget* o = sobreposicaoDoPainel(tela);
  if (!o) o = FaixasDoTopo::sobreposicao();
  if (!o) o = sobreposicaoAcima(tela);
  return mostrar(o, aviso);
}

} // namespace zerezi
