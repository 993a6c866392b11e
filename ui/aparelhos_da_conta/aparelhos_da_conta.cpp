#include "ui/aparelhos_da_conta/aparelhos_da_conta.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/tema.hpp"

namespace zerezi {

namespace {

constexpr std::uint32_t kVerdeOnline = 0xFF159568;

std::string membroAparado(const nlohmann::json& o, const char* chave) {
  const nlohmann::json* v = base::campo::membro(o, chave);
  return v ? base::aparar(base::campo::comoTexto(*v)) : std::string();
}

std::string maiusculas(const std::string& s) {
  gchar* m = g_utf8_strup(s.c_str(), -1);
  std::string r = m ? m : "";
  g_free(m);
  return r;
}

} // namespace

AparelhoNaConta AparelhoNaConta::de(const nlohmann::json& o) {
  AparelhoNaConta a;
  a.plataforma = base::minusculas(membroAparado(o, "plataforma"));
  a.versao = membroAparado(o, "versao");
  const nlohmann::json* online = base::campo::membro(o, "online");
  a.online = online && online->is_boolean() && online->get<bool>();
  a.vistaEm = base::campo::inteiro(o, "vista_em").value_or(0);
  a.pais = maiusculas(membroAparado(o, "pais"));
  if (const nlohmann::json* nomes = base::campo::membro(o, "pais_nome"); nomes && nomes->is_object())
    for (const auto& [k, v] : nomes->items()) a.nomesDoPais[k] = base::campo::comoTexto(v);
  a.cidade = membroAparado(o, "cidade");
  return a;
}

std::vector<AparelhoNaConta> AparelhoNaConta::daLista(const nlohmann::json& valor) {
  std::vector<AparelhoNaConta> r;
  if (!valor.is_array()) return r;
  for (const auto& e : valor)
    if (e.is_object()) r.push_back(de(e));
  return r;
}

std::string AparelhoNaConta::nomeDoPais() const {
  if (pais.empty()) return {};
  for (const std::string& lingua : {Idioma::atual(), std::string("en"), std::string("pt")})
    if (auto it = nomesDoPais.find(lingua); it != nomesDoPais.end()) return it->second;
  return pais;
}

std::string AparelhoNaConta::lugar() const {
  std::string nome = nomeDoPais();
  if (nome.empty()) return {};
  return cidade.empty() ? nome : nome + ", " + cidade;
}

std::string AparelhoNaConta::rotulo() const {
  const std::string onde = lugar();
  return onde.empty() ? nomeDaPlataforma(plataforma) : nomeDaPlataforma(plataforma) + " · " + onde;
}

std::string nomeDaPlataforma(const std::string& codigo) {
  if (codigo == "windows") return "Windows";
  if (codigo == "macos") return "macOS";
  if (codigo == "linux") return "Linux";
  if (codigo == "android") return "Android";
  if (codigo == "ios") return "iPhone";
  if (codigo == "web") return "Web";
  if (codigo.empty()) return t("Aparelho");
  return codigo;
}

const char* iconeDaPlataforma(const std::string& codigo) {
  if (codigo == "windows") return "video-display-symbolic";
  if (codigo == "macos") return "video-single-display-symbolic";
  if (codigo == "linux") return "computer-symbolic";
  if (codigo == "android") return "phone-symbolic";
  if (codigo == "ios") return "phone-apple-iphone-symbolic";
  if (codigo == "web") return "preferences-desktop-locale-symbolic";
  return "network-workgroup-symbolic";
}

bool GrupoDeAparelhos::online() const {
  return std::any_of(aparelhos.begin(), aparelhos.end(), [](const AparelhoNaConta& a) { return a.online; });
}

std::string GrupoDeAparelhos::rotulo() const {
  std::string r = aparelhos.front().rotulo();
  if (aparelhos.size() >= 2) r += " ×" + std::to_string(aparelhos.size());
  return r;
}

std::string GrupoDeAparelhos::dica() const {
  std::string r = aparelhos.front().rotulo();
  std::vector<std::string> versoes;
  for (const AparelhoNaConta& a : aparelhos)
    if (!a.versao.empty() && std::find(versoes.begin(), versoes.end(), a.versao) == versoes.end())
      versoes.push_back(a.versao);
  if (!versoes.empty()) {
    r += "\nv";
    for (std::size_t i = 0; i < versoes.size(); ++i) r += (i ? ", v" : "") + versoes[i];
  }
  r += "\n";
  r += online() ? t("Online agora") : t("Offline");
  return r;
}

std::vector<GrupoDeAparelhos> gruposDeAparelhos(const std::vector<AparelhoNaConta>& aparelhos) {
  std::vector<std::string> chaves;
  std::vector<GrupoDeAparelhos> grupos;
  for (const AparelhoNaConta& a : aparelhos) {
    const std::string chave = a.plataforma + "|" + a.pais + "|" + a.cidade;
    auto it = std::find(chaves.begin(), chaves.end(), chave);
    if (it == chaves.end()) {
      chaves.push_back(chave);
      grupos.push_back({{a}});
    } else {
      grupos[std::size_t(it - chaves.begin())].aparelhos.push_back(a);
    }
  }
  // Stable, so groups alike in both respects keep their first-appearance order.
  std::stable_sort(grupos.begin(), grupos.end(), [](const GrupoDeAparelhos& x, const GrupoDeAparelhos& y) {
    if (x.online() != y.online()) return x.online();
    return x.aparelhos.front().vistaEm > y.aparelhos.front().vistaEm;
  });
  return grupos;
}

namespace {

GtkWidget* chip(const GrupoDeAparelhos& g) {
  const bool online = g.online();
  const std::string cor = online ? corCss(kVerdeOnline) : std::string("@insensitive_fg_color");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(caixa, online ? "chip-aparelho-online" : "chip-aparelho");
  GtkWidget* icone = gtk_image_new_from_icon_name(iconeDaPlataforma(g.aparelhos.front().plataforma), GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 12);
  estiloLocal(icone, "color: " + cor + ";");
  gtk_box_pack_start(GTK_BOX(caixa), icone, FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(g.rotulo().c_str());
  gtk_widget_set_name(rotulo, "chip-aparelho-rotulo");
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
  estiloLocal(rotulo, online ? "font-size: 10.5pt; font-weight: bold;"
                             : "font-size: 10.5pt; font-weight: 500; color: @insensitive_fg_color;");
  gtk_box_pack_start(GTK_BOX(caixa), rotulo, FALSE, FALSE, 0);
  const std::string fundo = online ? corCss(kVerdeOnline, 0.10) : "alpha(@insensitive_fg_color, 0.06)";
  const std::string borda = online ? corCss(kVerdeOnline, 0.22) : "alpha(@insensitive_fg_color, 0.22)";
  estiloLocal(caixa, "border-radius: 6px; padding: 2px 6px; background-color: " + fundo + "; border: 1px solid " +
                         borda + ";");
  gtk_widget_set_halign(caixa, GTK_ALIGN_START);
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);
  const std::string dica = g.dica();
  gtk_widget_set_tooltip_text(caixa, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(caixa), dica.c_str());
  return caixa;
}

} // namespace

GtkWidget* ChipsDeAparelhos(const std::vector<AparelhoNaConta>& aparelhos, int maximo) {
  GtkWidget* fila = gtk_flow_box_new();
  gtk_widget_set_name(fila, "chips-de-aparelhos");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fila), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(fila), FALSE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(fila), 4);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(fila), 4);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(fila), 64);
  gtk_widget_set_valign(fila, GTK_ALIGN_START);
  const std::vector<GrupoDeAparelhos> grupos = gruposDeAparelhos(aparelhos);
  const std::size_t n = std::min(grupos.size(), std::size_t(std::max(maximo, 0)));
  for (std::size_t i = 0; i < n; ++i) gtk_container_add(GTK_CONTAINER(fila), chip(grupos[i]));
  if (grupos.size() > n) {
    GtkWidget* mais = gtk_label_new(("+" + std::to_string(grupos.size() - n)).c_str());
    gtk_widget_set_name(mais, "chips-de-aparelhos-mais");
    estiloLocal(mais, "font-size: 10.5pt; color: @insensitive_fg_color;");
    gtk_widget_set_halign(mais, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(fila), mais);
  }
  return fila;
}

} // namespace zerezi
