#include "equipe/telas/sala/balao_da_sala.hpp"

#include <gtk/gtk.h>

#include "equipe/telas/sala/anexos_da_sala.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "equipe/telas/sala/sala_page_regras.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/balao_da_conversa.hpp"
#include "ui/conversa_entre_pessoas/grade_de_fotos_da_conversa.hpp"
#include "ui/conversa_entre_pessoas/texto_da_conversa.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/mensagem/cartoes/atividade_da_conversa.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace balao_da_sala_detalhe {

using nlohmann::json;
using sala_page::primeiraPalavra;
using sala_page::textoDe;
using sala_page::verdadeiro;

GtkWidget* rotulo(const std::string& texto, const char* css, int linhas = 0) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (linhas > 0) {
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_lines(GTK_LABEL(l), linhas);
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  }
  if (css) estilizar(l, css);
  return l;
}

GtkWidget* citacao(const json& citada, const std::string& eu) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(caixa, "equipe-msg-citada");
  estilizar(caixa,
            "box { border-left: 3px solid @theme_selected_bg_color; background-color: "
            "alpha(@theme_selected_bg_color, 0.06); padding: 4px 8px; border-radius: 4px; }");
  GtkWidget* autor = rotulo(autorCitado(citada, eu), "label { font-weight: 600; font-size: 12px; }");
  gtk_label_set_ellipsize(GTK_LABEL(autor), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(caixa), autor, FALSE, FALSE, 0);
  const std::string texto = verdadeiro(citada, "apagada") ? std::string(t("Mensagem apagada")) : textoDe(citada, "texto");
  gtk_box_pack_start(GTK_BOX(caixa), rotulo(texto, "label { font-size: 12px; }", 2), FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* corpo(const MensagemDaSala& m) {
  const json& d = m.dados();
  const std::string estado = m.estado();
  if (m.apagada()) {
    GtkWidget* l = rotulo(t("Mensagem apagada"), "label { font-style: italic; color: alpha(@theme_fg_color, 0.6); }");
    gtk_widget_set_name(l, "equipe-msg-apagada");
    return l;
  }
  if (daIaNaSala(d)) {
    if ((estado == "pensando" || estado == "escrevendo") && m.texto().empty()) return PontosDaConversa();
    return TextoDaIa(m.texto());
  }
  if (estado == "cancelado") {
    GtkWidget* l = rotulo(m.texto(), "label { text-decoration-line: line-through; }");
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_selectable(GTK_LABEL(l), TRUE);
    return l;
  }
  return TextoDaConversa(m.texto());
}

GtkWidget* reacoes(const MensagemDaSala& m, const std::string& eu, std::function<void(std::string)> reagir) {
  GtkWidget* fluxo = gtk_flow_box_new();
  gtk_widget_set_name(fluxo, "equipe-msg-reacoes");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(fluxo), 4);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(fluxo), 4);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(fluxo), 12);
  for (const auto& [emoji, quem] : m.reacoes()) {
    const bool minha = std::find(quem.begin(), quem.end(), eu) != quem.end();
    GtkWidget* b = gtk_button_new_with_label((emoji + " " + std::to_string(quem.size())).c_str());
    gtk_widget_set_name(b, ("equipe-reacao-" + emoji).c_str());
    atk_object_set_name(gtk_widget_get_accessible(b), (emoji + " " + std::to_string(quem.size())).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(b), minha ? "equipe-reacao-minha" : "equipe-reacao");
    estilizar(b, minha ? "button { padding: 0 6px; min-height: 22px; background-image: none;"
                         " background-color: alpha(@theme_selected_bg_color, 0.25); border-radius: 11px; }"
                       : "button { padding: 0 6px; min-height: 22px; background-image: none;"
                         " background-color: @theme_base_color; border-radius: 11px; }");
    gtk::aoClicar(b, [reagir, emoji = emoji] {
      if (reagir) reagir(emoji);
    });
    gtk_container_add(GTK_CONTAINER(fluxo), b);
  }
  return fluxo;
}

GtkWidget* conteudo(const EntradasDoBalaoDaSala& e) {
  const MensagemDaSala& m = *e.mensagem;
  const json& d = m.dados();
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  const json extra = d.is_object() && d.contains("extra") ? d["extra"] : json::object();
  if (verdadeiro(extra, "encaminhada")) {
    GtkWidget* l = rotulo(std::string("↪ ") + t("Encaminhada"), "label { font-size: 11px; opacity: 0.7; }");
    gtk_widget_set_name(l, "equipe-msg-encaminhada");
    gtk_box_pack_start(GTK_BOX(col), l, FALSE, FALSE, 0);
  }
  if (verdadeiro(extra, "fixada")) {
    GtkWidget* i = gtk_image_new_from_icon_name("view-pin-symbolic", GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(i), 12);
    gtk_widget_set_name(i, "equipe-msg-fixada");
    gtk_widget_set_halign(i, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(col), i, FALSE, FALSE, 0);
  }
  if (e.citada) gtk_box_pack_start(GTK_BOX(col), citacao(e.citada->dados(), e.eu), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), corpo(m), FALSE, FALSE, 0);
  if (!m.apagada()) {
    const auto anexos = m.anexos();
    std::vector<GtkWidget*> fotos;
    std::vector<GtkWidget*> outros;
    for (const auto& a : anexos) {
      GtkWidget* v = AnexoDaSala(a, e.salaId, e.credencial);
      (textoDe(a, "tipo").rfind("image/", 0) == 0 ? fotos : outros).push_back(v);
    }
    if (GtkWidget* g = GradeDeFotosDaConversa(fotos)) gtk_box_pack_start(GTK_BOX(col), g, FALSE, FALSE, 0);
    for (GtkWidget* o : outros) gtk_box_pack_start(GTK_BOX(col), o, FALSE, FALSE, 0);
  }
  const std::string estado = m.estado();
  const char* nota = estado == "recusado" ? "Não rodou: o limite de uso desta conta acabou."
                     : estado == "erro"   ? "Falhou. Mande de novo."
                                          : nullptr;
  if (nota) {
    GtkWidget* l = rotulo(t(nota), "label { color: @error_color; }");
    gtk_widget_set_name(l, "equipe-msg-nota");
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_box_pack_start(GTK_BOX(col), l, FALSE, FALSE, 0);
  }
  if (!m.apagada() && !m.reacoes().empty()) gtk_box_pack_start(GTK_BOX(col), reacoes(m, e.eu, e.reagir), FALSE, FALSE, 0);
  return col;
}

GtkWidget* rodape(const EntradasDoBalaoDaSala& e) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
  gtk_widget_set_halign(linha, GTK_ALIGN_END);
  GtkWidget* hora = gtk_label_new(horaCurta(e.mensagem->criadaEm()).c_str());
  gtk_widget_set_name(hora, "equipe-msg-hora");
  estilizar(hora, "label { font-size: 10.5pt; color: alpha(@theme_fg_color, 0.55); }");
  gtk_box_pack_start(GTK_BOX(linha), hora, FALSE, FALSE, 0);
  if (e.minha && e.tique) {
    GtkWidget* tq = Tique(*e.tique, e.reenviar);
    gtk_widget_set_size_request(tq, 15, 15);
    gtk_box_pack_start(GTK_BOX(linha), tq, FALSE, FALSE, 0);
  }
  return linha;
}

} // namespace balao_da_sala_detalhe

using namespace balao_da_sala_detalhe;

bool daIaNaSala(const nlohmann::json& m) { return textoDe(m, "tipo") == "ia" || textoDe(m, "autor_id") == "ia"; }

std::string autorCitado(const nlohmann::json& citada, const std::string& eu) {
  if (!eu.empty() && textoDe(citada, "autor_id") == eu) return t("Você");
  return textoDe(citada, "autor_nome");
}

std::string dicaDoVistoPor(const std::vector<nlohmann::json>& pessoas) {
  std::string nomes;
  for (const auto& p : pessoas) {
    if (!nomes.empty()) nomes += ", ";
    nomes += primeiraPalavra(textoDe(p, "nome"));
  }
  return std::string(t("Lida por")) + " " + nomes;
}

EstadoDoTique tiqueDaSala(const MensagemDaSala& m, const nlohmann::json& leituras,
                          const std::vector<std::string>& outros) {
  if (m.local()) {
    const std::string s = m.estado();
    return s == "falhou" ? EstadoDoTique::falhou : s == "enviado" ? EstadoDoTique::enviado : EstadoDoTique::enviando;
  }
  return tiqueDaMensagem(leituras, m.ordem(), outros);
}

GtkWidget* BalaoDaSala(const EntradasDoBalaoDaSala& e) {
  const MensagemDaSala& m = *e.mensagem;
  if (m.tipo() == "sistema") {
    GtkWidget* l = gtk_label_new(m.texto().c_str());
    gtk_widget_set_name(l, ("equipe-sistema-" + m.id()).c_str());
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
    gtk_widget_set_halign(l, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(l, 6);
    gtk_widget_set_margin_bottom(l, 6);
    estilizar(l, "label { font-size: 12px; color: alpha(@theme_fg_color, 0.6); }");
    return l;
  }
  const bool ia = daIaNaSala(m.dados());
  OpcoesDoBalaoDaConversa o;
  o.minha = e.minha;
  o.inicioDoBloco = e.inicioDoBloco;
  o.daIa = ia;
  o.nome = ia ? std::string(t("IA da equipe")) : m.autorNome();
  o.idDaCor = ia ? std::string("ia") : m.autorId();
  o.mostrarNome = !e.minha && (e.variasPessoas || ia);
  if (!e.minha && (e.variasPessoas || ia)) {
    o.foto = ia ? AvatarDaIa(28) : FotoDaPessoa(OpcoesDaFoto{m.autorNome(), m.autorFoto(), m.autorId(), {}, 28});
    gtk_widget_set_name(o.foto, ("equipe-foto-" + m.id()).c_str());
  }
  o.rodape = rodape(e);
  o.conteudo = conteudo(e);
  if (e.aoSegurar) {
    auto segurar = e.aoSegurar;
    o.abrirAcoesNoPonto = [segurar](largura::Ponto) { segurar(); };
  }
  o.aoClicarComDireito = e.aoClicarComDireito;
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(col, ("equipe-msg-" + m.id()).c_str());
  gtk_box_pack_start(GTK_BOX(col), BalaoDaConversa(std::move(o)), FALSE, FALSE, 0);
  if (e.vistoPor.empty()) return col;
  GtkWidget* pilha = PilhaDeFotos(e.vistoPor, 16, 5);
  gtk_widget_set_name(pilha, "equipe-visto");
  gtk_widget_set_halign(pilha, GTK_ALIGN_END);
  gtk_widget_set_margin_end(pilha, 12);
  const std::string dica = dicaDoVistoPor(e.vistoPor);
  gtk_widget_set_tooltip_text(pilha, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(pilha), dica.c_str());
  gtk_box_pack_start(GTK_BOX(col), pilha, FALSE, FALSE, 0);
  return col;
}

} // namespace zerezi
