// The rows of the record tabs: a conversation, an invoice, a history event.
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/registros_regras.hpp"
#include "ui/admin_account_sheet/registros_vistas.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::registros {

using nlohmann::json;

namespace {

bool verdadeiro(const json& linha, const char* chave) {
  auto it = linha.find(chave);
  return it != linha.end() && it->is_boolean() && it->get<bool>();
}

GtkWidget* rotulo(const std::string& texto, const char* nome, const std::string& css = {}) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (!css.empty()) estiloLocal(l, css);
  return l;
}

GtkWidget* umaLinha(GtkWidget* l) {
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  return l;
}

GtkWidget* icone(const char* nome, const std::string& cor, const char* widget) {
  GtkWidget* i = gtk_image_new_from_icon_name(nome, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(i, widget);
  gtk_widget_set_valign(i, GTK_ALIGN_CENTER);
  estiloLocal(i, "color: " + cor + ";");
  return i;
}

GtkWidget* caixaDaLinha(const char* nome) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, nome);
  gtk_widget_set_margin_top(linha, 6);
  gtk_widget_set_margin_bottom(linha, 6);
  return linha;
}

} // namespace

GtkWidget* rotuloColorido(const std::string& texto, const std::string& cor, const char* nome) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  estiloLocal(l, "font-size: 9.5px; color: " + cor + "; background-color: alpha(" + cor +
                     ", 0.10); border-radius: 6px; padding: 2px 7px;");
  return l;
}

GtkWidget* resumoSlim(const std::string& texto) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, "admin-resumo-chip");
  estiloLocal(l, "font-size: 12px; background-color: alpha(@theme_fg_color, 0.08); border-radius: 999px; "
                 "padding: 4px 10px;");
  return l;
}

GtkWidget* statusCompacto(const std::string& texto, const std::string& cor) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(caixa, "admin-status-compacto");
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);
  estiloLocal(caixa, "background-color: alpha(" + cor + ", 0.10); border-radius: 8px; padding: 3px 8px;");
  GtkWidget* i = gtk_image_new_from_icon_name("x-office-calendar-symbolic", GTK_ICON_SIZE_MENU);
  estiloLocal(i, "color: " + cor + ";");
  gtk_box_pack_start(GTK_BOX(caixa), i, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), rotulo(texto, "admin-status-compacto-texto", "font-size: 12px; color: " + cor + ";"),
                     FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* linhaDeConversa(const json& c) {
  GtkWidget* linha = caixaDaLinha("admin-conversa");
  const bool arquivada = verdadeiro(c, "arquivada");
  gtk_box_pack_start(GTK_BOX(linha),
                     icone(arquivada ? "folder-symbolic" : "chat-message-new-symbolic", kCorPrimaria,
                           "admin-conversa-icone"),
                     FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  const std::string titulo = c.contains("titulo") ? texto(c, "titulo") : t("Sem título");
  gtk_box_pack_start(GTK_BOX(textos), umaLinha(rotulo(titulo, "admin-conversa-titulo", "font-weight: 700;")), FALSE,
                     FALSE, 0);
  std::string sub = quando(segundos(c, "atualizado_em")) + " · " + numero(c.value("mensagens", json())) + " " +
                    t("mensagens");
  for (const char* chave : {"modelo", "pasta"})
    if (const std::string v = texto(c, chave); !base::aparar(v).empty()) sub += " · " + v;
  gtk_box_pack_start(GTK_BOX(textos),
                     umaLinha(rotulo(sub, "admin-conversa-subtitulo", "font-size: 12px; opacity: 0.7;")), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  if (verdadeiro(c, "fixada")) {
    GtkWidget* pino = gtk_image_new_from_icon_name("view-pin-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(pino, "admin-conversa-fixada");
    atk_object_set_name(gtk_widget_get_accessible(pino), t("Fixada"));
    gtk_box_pack_end(GTK_BOX(linha), pino, FALSE, FALSE, 0);
  }
  return linha;
}

GtkWidget* linhaDeFatura(const json& f, const std::string& moeda, std::function<void()> verComprovante) {
  GtkWidget* linha = caixaDaLinha("admin-fatura");
  const std::string status = texto(f, "status");
  const Aparencia estado = estadoDaFatura(status);
  const std::string metodo = texto(f, "metodo");
  gtk_box_pack_start(GTK_BOX(linha),
                     icone(metodo == "pix" ? "mail-send-symbolic" : "auth-smartcard-symbolic", estado.cor,
                           "admin-fatura-icone"),
                     FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  std::string titulo = texto(f, "plano_nome");
  if (titulo.empty()) titulo = texto(f, "plano");
  if (titulo.empty()) titulo = "—";
  gtk_box_pack_start(GTK_BOX(textos), umaLinha(rotulo(titulo, "admin-fatura-titulo", "font-weight: 700;")), FALSE,
                     FALSE, 0);
  const std::int64_t quandoFoi = segundos(f, status == "paid" ? "pago_em" : "criado_em");
  const std::string sub =
      "#" + idCurto(texto(f, "id")) + " · " + (metodo.empty() ? "—" : metodo) + " · " + data(quandoFoi);
  gtk_box_pack_start(GTK_BOX(textos), umaLinha(rotulo(sub, "admin-fatura-subtitulo", "font-size: 12px; opacity: 0.7;")),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  GtkWidget* fim = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(fim, GTK_ALIGN_CENTER);
  const std::int64_t cents = f.contains("valor_centavos") && f["valor_centavos"].is_number()
                                 ? inteiro(f["valor_centavos"], 0)
                                 : 0;
  GtkWidget* valor = rotulo(formatos::formatarDinheiro(cents, {.moeda = moeda}), "admin-fatura-valor",
                            "font-weight: 700;");
  gtk_label_set_xalign(GTK_LABEL(valor), 1);
  gtk_box_pack_start(GTK_BOX(fim), valor, FALSE, FALSE, 0);
  GtkWidget* estadoRotulo =
      rotulo(estado.rotulo, "admin-fatura-estado", "font-size: 12px; color: " + estado.cor + ";");
  gtk_label_set_xalign(GTK_LABEL(estadoRotulo), 1);
  gtk_box_pack_start(GTK_BOX(fim), estadoRotulo, FALSE, FALSE, 0);
  if (verComprovante) {
    GtkWidget* b = gtk::botaoDeIcone("x-office-document-symbolic", "admin-fatura-comprovante",
                                     t("Ver comprovante e recibo"));
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk::aoClicar(b, std::move(verComprovante));
    gtk_box_pack_end(GTK_BOX(linha), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_end(GTK_BOX(linha), fim, FALSE, FALSE, 0);
  return linha;
}

namespace {

// Title and date share a row from 430 wide; narrower, the date goes under
// the title and the detail may take 4 lines instead of 2.
constexpr int kLarguraLarga = 430;

struct CorpoDoEvento {
  GtkWidget* topo = nullptr;
  GtkWidget* detalhe = nullptr;
  int largo = -1; // unknown until the first allocation
  bool fechado = false; // destroyed before a queued change ran
};

void arrumarEvento(CorpoDoEvento& c, bool largo) {
  c.largo = largo;
  gtk_orientable_set_orientation(GTK_ORIENTABLE(c.topo),
                                 largo ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL);
  if (c.detalhe) gtk_label_set_lines(GTK_LABEL(c.detalhe), largo ? 2 : 4);
}

} // namespace

GtkWidget* linhaDeEvento(const json& e) {
  GtkWidget* linha = caixaDaLinha("admin-evento");
  const Aparencia visual = visualDoHistorico(texto(e, "categoria"));
  GtkWidget* quadro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(quadro, "admin-evento-quadro");
  gtk_widget_set_size_request(quadro, 36, 36);
  gtk_widget_set_valign(quadro, GTK_ALIGN_START);
  estiloLocal(quadro, "background-color: alpha(" + visual.cor + ", 0.11); border-radius: 10px;");
  GtkWidget* img = gtk_image_new_from_icon_name(visual.icone.c_str(), GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(img, "admin-evento-icone");
  gtk_widget_set_valign(img, GTK_ALIGN_CENTER);
  estiloLocal(img, "color: " + visual.cor + ";");
  gtk_box_pack_start(GTK_BOX(quadro), img, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), quadro, FALSE, FALSE, 0);

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(corpo, "admin-evento-corpo");
  auto* estado = new CorpoDoEvento;
  g_object_set_data_full(G_OBJECT(corpo), "corpo-do-evento", estado,
                         [](gpointer d) { delete static_cast<CorpoDoEvento*>(d); });
  estado->topo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(estado->topo, "admin-evento-topo");
  const std::string titulo = e.contains("titulo") ? texto(e, "titulo") : "—";
  GtkWidget* tituloL = rotulo(titulo, "admin-evento-titulo", "font-weight: 700;");
  gtk_label_set_line_wrap(GTK_LABEL(tituloL), TRUE);
  gtk_box_pack_start(GTK_BOX(estado->topo), tituloL, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(estado->topo),
                   rotulo(data(segundos(e, "criado_em")), "admin-evento-data", "font-size: 12px; opacity: 0.7;"),
                   FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), estado->topo, FALSE, FALSE, 0);
  if (const std::string detalhe = texto(e, "detalhe"); !base::aparar(detalhe).empty()) {
    estado->detalhe = rotulo(detalhe, "admin-evento-detalhe", "opacity: 0.7;");
    gtk_label_set_line_wrap(GTK_LABEL(estado->detalhe), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(estado->detalhe), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_ellipsize(GTK_LABEL(estado->detalhe), PANGO_ELLIPSIZE_END);
    gtk_label_set_lines(GTK_LABEL(estado->detalhe), 4);
    gtk_box_pack_start(GTK_BOX(corpo), estado->detalhe, FALSE, FALSE, 0);
  }
  // Three short items at most: one row; the actor's text is the one cut.
  GtkWidget* itens = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(itens, "admin-evento-itens");
  auto item = [&](GtkWidget* w) {
    gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(itens), w, FALSE, FALSE, 0);
  };
  item(rotuloColorido(visual.rotulo, visual.cor, "admin-evento-categoria"));
  if (const std::string estadoTexto = base::aparar(texto(e, "estado")); !estadoTexto.empty())
    item(rotuloColorido(estadoTexto, corDoEstadoDoHistorico(estadoTexto), "admin-evento-estado"));
  if (const std::string ator = base::aparar(texto(e, "ator")); !ator.empty())
    item(umaLinha(
        rotulo(std::string(t("Responsável")) + ": " + ator, "admin-evento-ator", "font-size: 12px; opacity: 0.7;")));
  gtk_box_pack_start(GTK_BOX(corpo), itens, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), corpo, TRUE, TRUE, 0);

  g_signal_connect(corpo, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     if (auto* c = static_cast<CorpoDoEvento*>(g_object_get_data(G_OBJECT(w), "corpo-do-evento")))
                       c->fechado = true;
                   }),
                   nullptr);
  // The layout follows the body's width; changed on the next turn, never
  // inside the allocation that reported it.
  g_signal_connect(corpo, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle* a, gpointer) {
                     auto* c = static_cast<CorpoDoEvento*>(g_object_get_data(G_OBJECT(w), "corpo-do-evento"));
                     const bool largo = a->width >= kLarguraLarga;
                     if (!c || c->largo == static_cast<int>(largo)) return;
                     c->largo = largo;
                     g_object_ref(w);
                     g_idle_add_full(
                         G_PRIORITY_DEFAULT_IDLE,
                         +[](gpointer d) -> gboolean {
                           auto* w = static_cast<GtkWidget*>(d);
                           auto* c = static_cast<CorpoDoEvento*>(g_object_get_data(G_OBJECT(w), "corpo-do-evento"));
                           if (c && !c->fechado) arrumarEvento(*c, c->largo == 1);
                           return G_SOURCE_REMOVE;
                         },
                         w, g_object_unref);
                   }),
                   nullptr);
  return linha;
}

} // namespace zerezi::registros
