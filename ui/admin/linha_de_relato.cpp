#include "ui/admin/linha_de_relato.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/admin/relatos_politica.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace linha_de_relato_detalhe {

using nlohmann::json;
namespace politica = relatos_politica;

constexpr const char* kVerde = "#43A047";
constexpr const char* kApagado = "@insensitive_fg_color";

struct Plataforma {
  const char* chave;
  const char* rotulo;
};
constexpr Plataforma kPlataformas[] = {{"web", "Web/servidor"}, {"android", "Android"}, {"ios", "iOS"},
                                       {"windows", "Windows"},  {"macos", "macOS"},     {"linux", "Linux"}};

struct EstadoDoConserto {
  const char* rotulo;
  const char* icone;
  const char* cor;
};

EstadoDoConserto estadoDoConserto(const std::string& estado) {
  if (estado == "analisando") return {"Em análise", "system-search-symbolic", "@theme_selected_bg_color"};
  // The theme has no tertiary colour; a violet apart from the primary stands in.
  if (estado == "enviado_loja") return {"Enviado à loja", "document-open-recent-symbolic", "#7D5BA6"};
  if (estado == "corrigido_publicado") return {"Disponível", "emblem-ok-symbolic", "#388E3C"};
  if (estado == "nao_afeta") return {"Não afeta", "list-remove-symbolic", kApagado};
  if (estado == "nao_sera_feito") return {"Não será feito", "action-unavailable-symbolic", kApagado};
  return {"Recebido", "mail-unread-symbolic", kApagado};
}

const char* rotuloDoEstado(const std::string& estado) {
  const char* r = estadoDoConserto(estado).rotulo;
  // Listed literally so the translation tables are checked for each.
  if (r == std::string_view("Em análise")) return t("Em análise");
  if (r == std::string_view("Enviado à loja")) return t("Enviado à loja");
  if (r == std::string_view("Disponível")) return t("Disponível");
  if (r == std::string_view("Não afeta")) return t("Não afeta");
  if (r == std::string_view("Não será feito")) return t("Não será feito");
  return t("Recebido");
}

std::string rotuloDaPlataforma(const Plataforma& p) {
  return p.chave == std::string_view("web") ? std::string(t("Web/servidor")) : std::string(p.rotulo);
}

GtkWidget* rotulo(const std::string& texto, const char* nome, bool selecionavel = false) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  if (selecionavel) gtk_label_set_selectable(GTK_LABEL(l), TRUE);
  return l;
}

GtkWidget* icone(const char* nome, const char* dica, const std::string& cor = {}) {
  GtkWidget* i = gtk_image_new_from_icon_name(nome, GTK_ICON_SIZE_MENU);
  if (dica) {
    gtk_widget_set_tooltip_text(i, dica);
    atk_object_set_name(gtk_widget_get_accessible(i), dica);
  }
  if (!cor.empty()) estiloLocal(i, "color: " + cor + ";");
  return i;
}

std::string textoAparado(const json& r, const char* chave) { return base::aparar(politica::texto(r, chave)); }

GtkWidget* botao(const char* nome, const char* texto, std::function<void()> f, bool principal = false) {
  GtkWidget* b = gtk_button_new_with_label(texto);
  gtk_widget_set_name(b, nome);
  if (principal) gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
  gtk::aoClicar(b, std::move(f));
  return b;
}

struct Linha {
  json relato;
  DecisaoDoRelato decidir;
  std::function<void(bool)> aoAbrir;
  bool aberto = false;
  GtkWidget* detalhes = nullptr;
  GtkWidget* seta = nullptr;
  GtkWidget* abrir = nullptr;
};

void mostrarAberto(Linha& l) {
  gtk_widget_set_visible(l.detalhes, l.aberto);
  gtk_image_set_from_icon_name(GTK_IMAGE(l.seta), l.aberto ? "pan-up-symbolic" : "pan-down-symbolic",
                               GTK_ICON_SIZE_MENU);
  const char* nome = l.aberto ? t("Fechar detalhes") : t("Abrir detalhes");
  gtk_widget_set_tooltip_text(l.abrir, nome);
  atk_object_set_name(gtk_widget_get_accessible(l.abrir), nome);
}

void alternar(Linha& l) {
  l.aberto = !l.aberto;
  mostrarAberto(l);
  if (l.aoAbrir) l.aoAbrir(l.aberto);
}

} // namespace linha_de_relato_detalhe

namespace linha_de_relato {

GDateTime* lerMomento(const std::string& texto) {
  const std::string s = base::aparar(texto);
  if (s.empty()) return nullptr;
  GTimeZone* local = g_time_zone_new_local();
  GDateTime* m = g_date_time_new_from_iso8601(s.c_str(), local);
  g_time_zone_unref(local);
  return m;
}

std::string quando(const std::string& texto, GDateTime* agora) {
  GDateTime* momento = lerMomento(texto);
  if (!momento) return {};
  GDateTime* local = g_date_time_to_local(momento);
  g_date_time_unref(momento);
  GDateTime* referencia = agora ? g_date_time_ref(agora) : g_date_time_new_now_local();
  // A clock a little ahead of the service's reads as just now.
  const GTimeSpan passado = std::max<GTimeSpan>(0, g_date_time_difference(referencia, local));
  g_date_time_unref(referencia);
  const long long minutos = passado / G_TIME_SPAN_MINUTE;
  const long long horas = passado / G_TIME_SPAN_HOUR;
  const long long dias = passado / G_TIME_SPAN_DAY;
  std::string r;
  if (minutos < 60)
    r = std::to_string(minutos) + "min";
  else if (horas < 24)
    r = std::to_string(horas) + "h";
  else if (dias == 1)
    r = t("ontem");
  else if (dias < 7)
    r = std::to_string(dias) + "d";
  else {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d", g_date_time_get_day_of_month(local), g_date_time_get_month(local));
    r = buf;
  }
  g_date_time_unref(local);
  return r;
}

std::string dataHora(GDateTime* momento) {
  if (!momento) return {};
  GDateTime* local = g_date_time_to_local(momento);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d", g_date_time_get_day_of_month(local),
                g_date_time_get_month(local), g_date_time_get_hour(local), g_date_time_get_minute(local));
  g_date_time_unref(local);
  return buf;
}

std::string rotuloDaDecisao(const std::string& decisao) {
  if (decisao == "resolvido") return t("Resolvido");
  if (decisao == "obsoleto") return t("Obsoleto");
  if (decisao == "ainda_vale") return t("Ainda vale");
  if (decisao == "duvida") return t("Dúvida para o dono");
  return t("Conferência automática");
}

std::string textoDaPlataforma(const std::string& plataforma, const nlohmann::json& entrada) {
  using namespace linha_de_relato_detalhe;
  std::string nome = plataforma;
  for (const Plataforma& p : kPlataformas)
    if (plataforma == p.chave) nome = rotuloDaPlataforma(p);
  const json* e = entrada.is_object() && entrada.contains("estado") ? &entrada["estado"] : nullptr;
  const std::string estado = e && !e->is_null() ? politica::texto(entrada, "estado") : "recebido";
  std::string s = nome + " · " + rotuloDoEstado(estado);
  if (const std::string versao = textoAparado(entrada, "versao"); !versao.empty()) s += " · " + versao;
  return s;
}

} // namespace linha_de_relato

GtkWidget* PlataformasDoRelato(const nlohmann::json& relato) {
  using namespace linha_de_relato_detalhe;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
  gtk_widget_set_name(linha, "relato-plataformas");
  if (politica::ideiaDoRelato(relato))
    gtk_box_pack_start(GTK_BOX(linha), AdminStatusTag(t("Ideia para avaliar"), AdminTone::warning), FALSE, FALSE, 0);
  if (politica::texto(relato, "ciclo_status") == "parcial")
    gtk_box_pack_start(GTK_BOX(linha), AdminStatusTag(t("Parcial"), AdminTone::warning), FALSE, FALSE, 0);
  const json& plataformas = relato.is_object() && relato.contains("plataformas") ? relato["plataformas"] : json();
  if (plataformas.is_object()) {
    for (const Plataforma& p : kPlataformas) {
      auto it = plataformas.find(p.chave);
      if (it == plataformas.end() || !it->is_object()) continue;
      const std::string estado = it->contains("estado") && !(*it)["estado"].is_null() ? politica::texto(*it, "estado")
                                                                                      : std::string("recebido");
      const EstadoDoConserto e = estadoDoConserto(estado);
      const std::string texto = linha_de_relato::textoDaPlataforma(p.chave, *it);
      GtkWidget* chip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
      gtk_widget_set_name(chip, (std::string("relato-plataforma-") + p.chave).c_str());
      gtk_box_pack_start(GTK_BOX(chip), gtk_image_new_from_icon_name(e.icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
      GtkWidget* l = gtk_label_new(texto.c_str());
      estiloLocal(l, "font-size: 0.85em;");
      gtk_box_pack_start(GTK_BOX(chip), l, FALSE, FALSE, 0);
      gtk_widget_set_tooltip_text(chip, texto.c_str());
      const std::string cor = e.cor;
      estiloLocal(chip, "color: " + cor + "; background-color: alpha(" + cor + ", 0.08); border: 1px solid alpha(" +
                            cor + ", 0.25); border-radius: 999px; padding: 2px 8px;");
      gtk_box_pack_start(GTK_BOX(linha), chip, FALSE, FALSE, 0);
    }
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), linha);
  gtk_widget_set_name(rolagem, "relato-plataformas-rolagem");
  return rolagem;
}

GtkWidget* ConferenciaDoRelato(const nlohmann::json& conferencia, GDateTime* em) {
  using namespace linha_de_relato_detalhe;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(caixa, "relato-conferencia");
  estiloLocal(caixa, "background-color: alpha(@theme_fg_color, 0.05); border-radius: 10px; padding: 10px;");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(topo), icone("emblem-default-symbolic", nullptr), FALSE, FALSE, 0);
  std::string cabeca = std::string(t("conferido em")) + " " + linha_de_relato::dataHora(em) + " · " +
                       linha_de_relato::rotuloDaDecisao(politica::texto(conferencia, "decisao"));
  if (const std::string versao = textoAparado(conferencia, "versao"); !versao.empty()) cabeca += " · " + versao;
  GtkWidget* titulo = rotulo(cabeca, "relato-conferencia-titulo");
  estiloLocal(titulo, "font-weight: 600;");
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
  if (const std::string motivo = politica::texto(conferencia, "motivo"); !motivo.empty())
    gtk_box_pack_start(GTK_BOX(caixa), rotulo(motivo, "relato-conferencia-motivo", true), FALSE, FALSE, 0);
  std::vector<std::string> evidencias;
  if (conferencia.is_object() && conferencia.contains("evidencias") && conferencia["evidencias"].is_array())
    for (const json& e : conferencia["evidencias"])
      if (e.is_object()) evidencias.push_back("• " + politica::texto(e, "fonte") + ": " + politica::texto(e, "fato"));
  if (!evidencias.empty()) {
    GtkWidget* r = rotulo(t("Evidência"), "relato-conferencia-evidencia");
    estiloLocal(r, "font-weight: 600; font-size: 0.9em;");
    gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
    for (const std::string& e : evidencias)
      gtk_box_pack_start(GTK_BOX(caixa), rotulo(e, "relato-conferencia-fato", true), FALSE, FALSE, 0);
  }
  return caixa;
}

GtkWidget* LinhaDeRelato(const nlohmann::json& relato, DecisaoDoRelato decidir, bool aberto,
                         std::function<void(bool)> aoAbrir) {
  using namespace linha_de_relato_detalhe;
  auto l = std::make_unique<Linha>();
  l->relato = relato;
  l->decidir = std::move(decidir);
  l->aoAbrir = std::move(aoAbrir);
  l->aberto = aberto;

  const bool aprovado = politica::aprovadoPeloDono(relato);
  const bool concluido = politica::relatoConcluido(relato);
  const bool ideia = politica::ideiaDoRelato(relato);
  const bool manual = politica::relatoPermiteDecisaoManual(relato);
  const json conferencia = relato.is_object() && relato.contains("conferencia") && relato["conferencia"].is_object()
                               ? relato["conferencia"]
                               : json::object();
  GDateTime* conferidoEm = linha_de_relato::lerMomento(politica::texto(conferencia, "em"));
  const std::string prioridade = politica::prioridade(relato);
  const bool automatico = politica::texto(relato, "origem") == "app-automatico";
  const std::string solicitante = textoAparado(relato, "solicitante");
  const std::string descricao = textoAparado(relato, "descricao");
  const std::string dossie = textoAparado(relato, "dossie");
  const std::string titulo = politica::texto(relato, "titulo");
  const std::string id = politica::texto(relato, "id");

  const std::string acento = concluido              ? std::string("alpha(@insensitive_fg_color, 0.5)")
                             : prioridade == "alta" ? std::string("@error_color")
                             : aprovado             ? std::string(kVerde)
                                                    : std::string("@theme_selected_bg_color");

  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(raiz, ("relato-" + id).c_str());
  gtk_widget_set_margin_top(raiz, 6);

  // The header: a tap anywhere opens or closes the details.
  GtkWidget* toque = gtk_event_box_new();
  gtk_widget_set_name(toque, "relato-cabeca");
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* barra = gtk_label_new(nullptr);
  gtk_widget_set_size_request(barra, 4, 22);
  gtk_widget_set_valign(barra, GTK_ALIGN_CENTER);
  estiloLocal(barra, "background-color: " + acento + "; border-radius: 2px; min-width: 4px;");
  gtk_box_pack_start(GTK_BOX(cabeca), barra, FALSE, FALSE, 0);
  if (automatico) {
    GtkWidget* raio = icone("weather-storm-symbolic", t("O próprio app relatou"));
    gtk_widget_set_name(raio, "relato-automatico");
    gtk_box_pack_start(GTK_BOX(cabeca), raio, FALSE, FALSE, 0);
  } else {
    GtkWidget* quem = gtk_label_new(solicitante.empty() ? t("alguém") : solicitante.c_str());
    gtk_widget_set_name(quem, "relato-solicitante");
    gtk_label_set_ellipsize(GTK_LABEL(quem), PANGO_ELLIPSIZE_END);
    // About 130 pixels of text before the ellipsis.
    gtk_label_set_max_width_chars(GTK_LABEL(quem), 16);
    gtk_label_set_single_line_mode(GTK_LABEL(quem), TRUE);
    estiloLocal(quem, "opacity: 0.75;");
    gtk_box_pack_start(GTK_BOX(cabeca), quem, FALSE, FALSE, 0);
  }
  GtkWidget* nome = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(nome, "relato-titulo");
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(nome), TRUE);
  if (concluido) {
    PangoAttrList* atributos = pango_attr_list_new();
    pango_attr_list_insert(atributos, pango_attr_strikethrough_new(TRUE));
    gtk_label_set_attributes(GTK_LABEL(nome), atributos);
    pango_attr_list_unref(atributos);
    estiloLocal(nome, "color: @insensitive_fg_color;");
  } else {
    estiloLocal(nome, "font-weight: 600;");
  }
  gtk_box_pack_start(GTK_BOX(cabeca), nome, TRUE, TRUE, 0);
  if (prioridade == "alta" && !concluido) {
    GtkWidget* i = icone("dialog-warning-symbolic", t("prioridade alta"), acento);
    gtk_widget_set_name(i, "relato-prioridade-alta");
    gtk_box_pack_start(GTK_BOX(cabeca), i, FALSE, FALSE, 0);
  }
  if (aprovado && manual) {
    GtkWidget* i = icone("emblem-ok-symbolic", t("você aprovou"), kVerde);
    gtk_widget_set_name(i, "relato-aprovado");
    gtk_box_pack_start(GTK_BOX(cabeca), i, FALSE, FALSE, 0);
  }
  if (conferidoEm) {
    const std::string dica = std::string(t("conferido em")) + " " + linha_de_relato::dataHora(conferidoEm) + " · " +
                             linha_de_relato::rotuloDaDecisao(politica::texto(conferencia, "decisao"));
    GtkWidget* i = icone("emblem-default-symbolic", dica.c_str());
    gtk_widget_set_name(i, "relato-conferido");
    gtk_box_pack_start(GTK_BOX(cabeca), i, FALSE, FALSE, 0);
  }
  GtkWidget* idade = gtk_label_new(linha_de_relato::quando(politica::texto(relato, "criado_em")).c_str());
  gtk_widget_set_name(idade, "relato-quando");
  estiloLocal(idade, "opacity: 0.65; font-size: 0.9em;");
  gtk_box_pack_start(GTK_BOX(cabeca), idade, FALSE, FALSE, 0);
  l->abrir = gtk_button_new();
  gtk_widget_set_name(l->abrir, "relato-abrir");
  gtk_button_set_relief(GTK_BUTTON(l->abrir), GTK_RELIEF_NONE);
  l->seta = gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU);
  gtk_container_add(GTK_CONTAINER(l->abrir), l->seta);
  gtk_box_pack_start(GTK_BOX(cabeca), l->abrir, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(toque), cabeca);
  gtk_box_pack_start(GTK_BOX(raiz), toque, FALSE, FALSE, 0);

  if (relato.is_object() && ((relato.contains("plataformas") && relato["plataformas"].is_object()) || ideia))
    gtk_box_pack_start(GTK_BOX(raiz), PlataformasDoRelato(relato), FALSE, FALSE, 0);

  l->detalhes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(l->detalhes, "relato-detalhes");
  gtk_widget_set_margin_start(l->detalhes, 12);
  GtkWidget* inteiro = rotulo(titulo, "relato-titulo-inteiro", true);
  estiloLocal(inteiro, "font-weight: 600;");
  gtk_box_pack_start(GTK_BOX(l->detalhes), inteiro, FALSE, FALSE, 0);
  if (ideia)
    if (const std::string motivo = textoAparado(relato, "ideia_motivo"); !motivo.empty()) {
      GtkWidget* m = rotulo(motivo, "relato-ideia-motivo", true);
      estiloLocal(m, "color: @insensitive_fg_color;");
      gtk_box_pack_start(GTK_BOX(l->detalhes), m, FALSE, FALSE, 0);
    }
  if (!descricao.empty())
    gtk_box_pack_start(GTK_BOX(l->detalhes), rotulo(descricao, "relato-descricao", true), FALSE, FALSE, 0);
  if (const std::string fluxo = politica::texto(relato, "fluxo"); !fluxo.empty()) {
    GtkWidget* o = rotulo(politica::texto(relato, "origem") + " · " + fluxo, "relato-origem");
    estiloLocal(o, "font-size: 0.85em; color: @insensitive_fg_color;");
    gtk_box_pack_start(GTK_BOX(l->detalhes), o, FALSE, FALSE, 0);
  }
  if (conferidoEm)
    gtk_box_pack_start(GTK_BOX(l->detalhes), ConferenciaDoRelato(conferencia, conferidoEm), FALSE, FALSE, 0);
  if (!dossie.empty()) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(linha), icone("x-office-document-symbolic", nullptr), FALSE, FALSE, 0);
    GtkWidget* d = gtk_label_new(dossie.c_str());
    gtk_widget_set_name(d, "relato-dossie");
    gtk_label_set_selectable(GTK_LABEL(d), TRUE);
    gtk_label_set_ellipsize(GTK_LABEL(d), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(d), 0);
    estiloLocal(d, "font-family: monospace;");
    gtk_box_pack_start(GTK_BOX(linha), d, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(l->detalhes), linha, FALSE, FALSE, 0);
  }
  if (manual) {
    GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(botoes, "relato-botoes");
    gtk_widget_set_halign(botoes, GTK_ALIGN_END);
    Linha* p = l.get();
    auto chamar = [p](const char* acao) {
      return [p, acao] {
        if (p->decidir) p->decidir(p->relato, acao);
      };
    };
    gtk_box_pack_start(GTK_BOX(botoes), botao("relato-recusar", t("Recusar"), chamar("reject")), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(botoes), botao("relato-encerrar", t("Encerrar"), chamar("complete")), FALSE, FALSE, 0);
    if (aprovado)
      gtk_box_pack_start(GTK_BOX(botoes), botao("relato-cobrar", t("Cobrar de novo"), chamar("requeue"), true), FALSE,
                         FALSE, 0);
    else
      gtk_box_pack_start(
          GTK_BOX(botoes),
          botao("relato-aprovar", ideia ? t("Aprovar ideia") : t("Aprovar conserto"), chamar("approve"), true), FALSE,
          FALSE, 0);
    gtk_box_pack_start(GTK_BOX(l->detalhes), botoes, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), l->detalhes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  if (conferidoEm) g_date_time_unref(conferidoEm);

  gtk_widget_show_all(raiz);
  gtk_widget_set_no_show_all(l->detalhes, TRUE);
  Linha* p = l.get();
  mostrarAberto(*p);
  gtk::aoClicar(l->abrir, [p] { alternar(*p); });
  g_signal_connect(toque, "button-release-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* ev, gpointer d) -> gboolean {
                     if (ev->button != GDK_BUTTON_PRIMARY) return FALSE;
                     auto& l = *static_cast<Linha*>(d);
                     // The arrow button toggles by itself; its release must not toggle back.
                     GtkWidget* alvo = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(ev));
                     if (alvo && (alvo == l.abrir || gtk_widget_is_ancestor(alvo, l.abrir))) return FALSE;
                     alternar(l);
                     return TRUE;
                   }),
                   p);
  g_object_set_data_full(G_OBJECT(raiz), "relato-linha", l.release(),
                         [](gpointer d) { delete static_cast<Linha*>(d); });
  return raiz;
}

} // namespace zerezi
