#include "mensagens/telas/linha_da_caixa.hpp"

#include <gtk/gtk.h>

#include <ctime>
#include <regex>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/filtro_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace linha_da_caixa_detalhe {

std::string doisDigitos(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

std::tm local(std::int64_t s) {
  std::time_t t = static_cast<std::time_t>(s);
  std::tm r{};
  localtime_r(&t, &r);
  return r;
}

constexpr std::uint32_t kPrimaria = 0x3584E4;

// The rows share class rules installed once: a list of thousands would
// otherwise parse a style sheet per label.
void garantirCss() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      "label.mcx-titulo { font-size: 13px; font-weight: 600; }"
      "label.mcx-titulo.mcx-forte { font-weight: 700; }"
      "label.mcx-pequeno { font-size: 12px; color: alpha(@theme_fg_color, 0.6); }"
      "label.mcx-previa { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }"
      "label.mcx-hora { font-size: 10px; color: alpha(@theme_fg_color, 0.6); }"
      "label.mcx-hora.mcx-verde { color: #25D366; }"
      "label.mcx-contador { background-color: #25D366; color: white; font-weight: 700; border-radius: 999px;"
      " font-size: 10.5px; padding: 1px 6px; }"
      "label.mcx-contador.mcx-grande { font-size: 11px; padding: 2px 7px; }"
      "label.mcx-chip { font-size: 10px; padding: 0 5px; border-radius: 6px; }"
      "label.mcx-avatar-equipe { border-radius: 999px; color: white; font-weight: 700; }"
      "image.mcx-selo-equipe { background-color: #3584E4; color: white; border-radius: 999px; padding: 2px; }"
      "row.mensagens-selecionada { background-color: alpha(@theme_selected_bg_color, 0.22); }");
}

void classe(GtkWidget* w, const std::string& c) { gtk_style_context_add_class(gtk_widget_get_style_context(w), c.c_str()); }

// "mcx-cor-RRGGBB" (text and icon colour), "mcx-chip-RRGGBB" (a label chip
// tinted at 15 %) and "mcx-fundo-RRGGBB" (a solid background), installed at
// first use of each colour.
std::string classeDeCor(const char* tipo, std::uint32_t cor) {
  static std::set<std::string> feitas;
  char nome[32];
  std::snprintf(nome, sizeof nome, "mcx-%s-%06x", tipo, cor & 0xFFFFFFu);
  if (feitas.insert(nome).second) {
    std::string regra;
    const std::string t = tipo;
    if (t == "cor")
      regra = "." + std::string(nome) + " { color: " + rgba(cor, 1.0) + "; }";
    else if (t == "chip")
      regra = "." + std::string(nome) + " { color: " + rgba(cor, 1.0) + "; background-color: " + rgba(cor, 0.15) + "; }";
    else
      regra = "." + std::string(nome) + " { background-color: " + rgba(cor, 1.0) + "; }";
    gtk::instalarCss(regra.c_str());
  }
  return nome;
}

GtkWidget* icone(const std::string& nome, int px, std::uint32_t cor) {
  GtkWidget* i = gtk_image_new_from_icon_name(nome.c_str(), GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(i), px);
  classe(i, classeDeCor("cor", cor));
  return i;
}

} // namespace linha_da_caixa_detalhe

std::string horaDaLista(std::int64_t segundos, std::int64_t agora) {
  using namespace linha_da_caixa_detalhe;
  if (segundos < 1) return {};
  const std::tm q = local(segundos);
  const std::tm h = local(agora);
  if (q.tm_year == h.tm_year && q.tm_yday == h.tm_yday) return doisDigitos(q.tm_hour) + ":" + doisDigitos(q.tm_min);
  // The calendar day before today, across a year's turn too.
  std::tm ontem = h;
  ontem.tm_mday -= 1;
  ontem.tm_hour = 12;
  ontem.tm_isdst = -1;
  std::mktime(&ontem);
  if (q.tm_year == ontem.tm_year && q.tm_yday == ontem.tm_yday) return t("Ontem");
  const std::string dia = doisDigitos(q.tm_mday) + "/" + doisDigitos(q.tm_mon + 1);
  if (q.tm_year == h.tm_year) return dia;
  return dia + "/" + doisDigitos((q.tm_year + 1900) % 100);
}

std::string horaDaLista(std::int64_t segundos) { return horaDaLista(segundos, static_cast<std::int64_t>(std::time(nullptr))); }

GtkWidget* ContadorDeNaoLidas(std::int64_t quantidade, bool compacto, const std::string& nome) {
  const std::string texto = rotuloDaContagem(quantidade);
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(l), (texto + " " + t("não lidas")).c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0.5);
  gtk_widget_set_valign(l, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(l, GTK_ALIGN_END);
  gtk_widget_set_size_request(l, compacto ? 18 : 20, -1);
  linha_da_caixa_detalhe::garantirCss();
  linha_da_caixa_detalhe::classe(l, "mcx-contador");
  if (!compacto) linha_da_caixa_detalhe::classe(l, "mcx-grande");
  return l;
}

std::string textoSemMarcacao(const std::string& texto) {
  static const std::regex link(R"(\[([^\]]*)\]\([^)]*\))");
  static const std::regex titulo(R"((^|\n)\s*#{1,6}\s+)");
  static const std::regex enfase(R"(\*\*|__|\*|~~|`)");
  static const std::regex brancos(R"(\s+)");
  std::string s = std::regex_replace(texto, link, "$1");
  s = std::regex_replace(s, titulo, "$1");
  s = std::regex_replace(s, enfase, "");
  s = std::regex_replace(s, brancos, " ");
  const auto i = s.find_first_not_of(' ');
  if (i == std::string::npos) return {};
  return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

std::string textoDoChipDeEtiquetas(const std::vector<std::string>& etiquetas) {
  if (etiquetas.empty()) return {};
  if (etiquetas.size() == 1) return etiquetas.front();
  return etiquetas.front() + " +" + std::to_string(etiquetas.size() - 1);
}

std::string previaDoCanal(const ConversaMsg& c, const std::optional<std::string>& previaDaBusca,
                          const std::optional<std::string>& quemResponde, const std::string& euId) {
  if (previaDaBusca) return *previaDaBusca;
  if (quemResponde) return *quemResponde + " " + t("está respondendo…");
  if (!c.rascunho.empty()) return std::string(t("Rascunho")) + ": " + c.rascunho;
  return c.previaComAutor(euId);
}

std::string previaDaEquipe(const ConversaDaCaixa& c) {
  return equipeNomeDe(c) + " · " + textoSemMarcacao(ultimoTextoDe(c));
}

namespace linha_da_caixa_detalhe {

struct Toque {
  std::function<void()> f;
};

void rotular(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

GtkWidget* rotuloPequeno(const std::string& texto, const std::string& classes) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  std::size_t i = 0;
  while (i < classes.size()) {
    const std::size_t f = classes.find(' ', i);
    const std::string c = classes.substr(i, f == std::string::npos ? std::string::npos : f - i);
    if (!c.empty()) classe(l, c);
    if (f == std::string::npos) break;
    i = f + 1;
  }
  return l;
}

std::string iniciais(const std::string& nome) {
  if (nome.empty()) return "?";
  gunichar c = g_utf8_get_char_validated(nome.c_str(), static_cast<gssize>(nome.size()));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return "?";
  char b[8] = {};
  g_unichar_to_utf8(g_unichar_toupper(c), b);
  return b;
}

GtkWidget* avatarDaEquipe(const ConversaDaCaixa& c, bool compacta) {
  const int lado = compacta ? 36 : 32;
  GtkWidget* sobre = gtk_overlay_new();
  GtkWidget* foto = gtk_label_new(iniciais(c.nome()).c_str());
  gtk_widget_set_name(foto, "avatar-da-equipe");
  gtk_widget_set_size_request(foto, lado, lado);
  classe(foto, "mcx-avatar-equipe");
  classe(foto, classeDeCor("fundo", visual_mensagens::corDoContato(c.id())));
  gtk_container_add(GTK_CONTAINER(sobre), foto);
  const std::string tipo = c.tipo();
  const char* nomeDoIcone = tipo == "ia" ? "starred-symbolic" : tipo == "canal" ? "format-text-bold-symbolic" : "system-users-symbolic";
  GtkWidget* selo = gtk_image_new_from_icon_name(nomeDoIcone, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(selo), 10);
  classe(selo, "mcx-selo-equipe");
  rotular(selo, "selo-equipe-" + c.id(), tipo == "ia" ? t("Chat compartilhado") : t("Equipe"));
  gtk_widget_set_tooltip_text(selo, tipo == "ia" ? t("Chat compartilhado") : t("Equipe"));
  gtk_widget_set_halign(selo, GTK_ALIGN_END);
  gtk_widget_set_valign(selo, GTK_ALIGN_END);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), selo);
  return sobre;
}

GtkWidget* linhaDaOrigem(const ConversaUnificada& e, const ContextoDaLinha& k) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(caixa, ("mensagens-origem-" + e.chave()).c_str());
  if (const auto* eq = e.daEquipe()) {
    gtk_box_pack_start(GTK_BOX(caixa), icone("system-users-symbolic", 12, kPrimaria), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), rotuloPequeno(std::string(t("Equipe")) + " · " + equipeNomeDe(*eq), "mcx-pequeno"),
                       TRUE, TRUE, 0);
    return caixa;
  }
  const ConversaMsg& c = *e.doCanal();
  auto m = Mensageiros::de(c.canal());
  gtk_box_pack_start(GTK_BOX(caixa), icone(m->icone(), 12, m->cor()), FALSE, FALSE, 0);
  const std::string onde = k.conta ? k.conta->origem(c.origemSite) : c.origemSite;
  gtk_box_pack_start(GTK_BOX(caixa),
                     rotuloPequeno(onde.empty() ? m->nome() : m->nome() + " · " + onde, "mcx-pequeno"),
                     TRUE, TRUE, 0);
  if (!c.etiquetas.empty()) {
    const std::uint32_t cor = visual_mensagens::corDoContato(c.etiquetas.front());
    GtkWidget* chip = rotuloPequeno(textoDoChipDeEtiquetas(c.etiquetas), "mcx-chip " + classeDeCor("chip", cor));
    gtk_widget_set_name(chip, "mensagens-etiquetas");
    std::string todas;
    for (const auto& x : c.etiquetas) todas += (todas.empty() ? "" : ", ") + x;
    gtk_widget_set_tooltip_text(chip, todas.c_str());
    gtk_label_set_max_width_chars(GTK_LABEL(chip), 10);
    gtk_box_pack_start(GTK_BOX(caixa), chip, FALSE, FALSE, 0);
  }
  return caixa;
}

GtkWidget* linhaDoEstado(const ConversaUnificada& e, const ContextoDaLinha& k) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  std::string previa;
  if (const auto* eq = e.daEquipe()) {
    previa = previaDaEquipe(*eq);
  } else {
    const ConversaMsg& c = *e.doCanal();
    if (k.precisaDePessoa) {
      GtkWidget* mao = icone("emblem-important-symbolic", 14, kAmbarPrecisaDePessoa);
      rotular(mao, "mensagens-precisa-" + c.id, t("Precisa de você"));
      gtk_box_pack_start(GTK_BOX(caixa), mao, FALSE, FALSE, 0);
    } else if (k.iaAutomatica || c.previaAutor == "ia") {
      GtkWidget* robo = icone("applications-science-symbolic", 14, kVerdeDasNaoLidas);
      rotular(robo, "mensagens-ia-" + c.id, t("IA"));
      gtk_box_pack_start(GTK_BOX(caixa), robo, FALSE, FALSE, 0);
    }
    previa = previaDoCanal(c, k.previaDaBusca, k.quemResponde, k.euId);
  }
  GtkWidget* l = rotuloPequeno(previa, "mcx-previa");
  gtk_widget_set_name(l, "mensagens-linha-previa");
  gtk_box_pack_start(GTK_BOX(caixa), l, TRUE, TRUE, 0);
  return caixa;
}

} // namespace linha_da_caixa_detalhe

GtkWidget* LinhaDaCaixa(CamposDaLinha campos) {
  using namespace linha_da_caixa_detalhe;
  garantirCss();
  GtkWidget* linha = gtk_list_box_row_new();
  rotular(linha, campos.nome, campos.titulo);
  g_object_set_data_full(G_OBJECT(linha), "zerezi-linha-toque", new Toque{std::move(campos.aoTocar)},
                         [](gpointer d) { delete static_cast<Toque*>(d); });
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_margin_start(caixa, 12);
  gtk_widget_set_margin_end(caixa, 12);
  gtk_widget_set_size_request(caixa, -1, campos.compacta ? 64 : 60);
  if (campos.avatar) {
    gtk_widget_set_valign(campos.avatar, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(caixa), campos.avatar, FALSE, FALSE, 0);
  }
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* titulo = rotuloPequeno(campos.titulo, campos.naoLidas >= 1 ? "mcx-titulo mcx-forte" : "mcx-titulo");
  gtk_widget_set_name(titulo, "mensagens-linha-titulo");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  if (campos.linhaDaOrigem) gtk_box_pack_start(GTK_BOX(textos), campos.linhaDaOrigem, FALSE, FALSE, 0);
  if (campos.linhaDoEstado) gtk_box_pack_start(GTK_BOX(textos), campos.linhaDoEstado, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  GtkWidget* fim = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_valign(fim, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(fim, 8);
  GtkWidget* hora = gtk_label_new(horaDaLista(campos.quando).c_str());
  gtk_widget_set_name(hora, "mensagens-linha-hora");
  gtk_label_set_xalign(GTK_LABEL(hora), 1);
  classe(hora, "mcx-hora");
  if (campos.naoLidas > 0) classe(hora, "mcx-verde");
  gtk_box_pack_start(GTK_BOX(fim), hora, FALSE, FALSE, 0);
  if (campos.naoLidas > 0)
    gtk_box_pack_start(GTK_BOX(fim), ContadorDeNaoLidas(campos.naoLidas, true, campos.chaveDoContador), FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(caixa), fim, FALSE, FALSE, 0);
  if (campos.selecionada) gtk_style_context_add_class(gtk_widget_get_style_context(linha), "mensagens-selecionada");
  GtkWidget* filho = caixa;
  if (campos.aoMenu) filho = largura::ComMenuDeContexto::criar(std::move(campos.aoMenu), caixa);
  gtk_container_add(GTK_CONTAINER(linha), filho);
  gtk_widget_show_all(linha);
  return linha;
}

void ativarLinhaDaCaixa(GtkWidget* linha) {
  auto* toque = static_cast<linha_da_caixa_detalhe::Toque*>(g_object_get_data(G_OBJECT(linha), "zerezi-linha-toque"));
  if (!toque || !toque->f) return;
  auto f = toque->f; // the call may rebuild the list and destroy this row
  f();
}

GtkWidget* LinhaDaEntrada(const ConversaUnificada& e, const ContextoDaLinha& k) {
  using namespace linha_da_caixa_detalhe;
  CamposDaLinha c;
  if (const auto* eq = e.daEquipe()) {
    c.nome = "mensagens-equipe-" + eq->id();
    c.chaveDoContador = "equipe-nao-lidas-" + eq->id();
    c.avatar = avatarDaEquipe(*eq, k.compacta);
    c.titulo = e.nome();
  } else {
    const ConversaMsg& x = *e.doCanal();
    c.nome = "mensagens-conversa-" + x.contaId + "-" + x.id;
    c.chaveDoContador = "mensagens-nao-lidas-" + x.id;
    c.avatar = AvatarDaConversa(x, k.compacta ? 18 : 16);
    c.titulo = x.nomeComOrigem(k.conta);
  }
  c.linhaDaOrigem = linhaDaOrigem(e, k);
  c.linhaDoEstado = linhaDoEstado(e, k);
  c.quando = e.atividade();
  c.naoLidas = e.naoLidas();
  c.selecionada = k.selecionada;
  c.compacta = k.compacta;
  c.aoTocar = k.aoTocar;
  c.aoMenu = k.aoMenu;
  return LinhaDaCaixa(std::move(c));
}

} // namespace zerezi
