#include "ui/conexoes_detalhe/conexoes_detalhe.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

constexpr const char* kEstadoDoDetalhe = "zerezi-detalhe-do-lugar";
constexpr int kPassoDoDetalhe = 50;

const char* const kAbasDoDetalhe[] = {"Visão geral", "Conversas", "Tarefas longas", "Log de conexão",
                                      "Histórico de sessões"};

struct EstadoDoDetalhe {
  DadosDoDetalhe dados;
  int aba = 0;
  int limite = kPassoDoDetalhe;
  bool copiado = false;
  GtkWidget* raiz = nullptr;
  GtkWidget* corpo = nullptr; // everything under the header row, made again on each change
  GtkWidget* copiar = nullptr;
  GtkWidget* titulo = nullptr;
};

EstadoDoDetalhe* estadoDoDetalhe(GtkWidget* w) {
  return w ? static_cast<EstadoDoDetalhe*>(g_object_get_data(G_OBJECT(w), kEstadoDoDetalhe)) : nullptr;
}

const char* nomeDoEventoNoDetalhe(EventoDeConexao e) {
  switch (e) {
  case EventoDeConexao::conectando: return "conectando";
  case EventoDeConexao::conectou: return "conectou";
  case EventoDeConexao::retomou: return "retomou";
  case EventoDeConexao::caiu: return "caiu";
  case EventoDeConexao::desconectou: return "desconectou";
  case EventoDeConexao::erro: return "erro";
  case EventoDeConexao::comando: return "comando";
  }
  return "erro";
}

const char* iconeDoTipoNoDetalhe(TipoDeLugar tipo) {
  switch (tipo) {
  case TipoDeLugar::projeto: return "view-grid-symbolic";
  case TipoDeLugar::pasta: return "folder-symbolic";
  case TipoDeLugar::ssh: return "network-server-symbolic";
  case TipoDeLugar::compartilhada: return "computer-symbolic";
  }
  return "folder-symbolic";
}

const char* rotuloDoEstadoNoDetalhe(EstadoDoLugar e) {
  switch (e) {
  case EstadoDoLugar::conectado: return "Conectado";
  case EstadoDoLugar::conectando: return "Conectando…";
  case EstadoDoLugar::desconectado: return "Desconectado";
  case EstadoDoLugar::erro: return "Erro";
  case EstadoDoLugar::desconhecido: return "Não verificado";
  }
  return "Não verificado";
}

std::string horaLocalDoDetalhe(std::int64_t ms) {
  GDateTime* d = g_date_time_new_from_unix_local(ms / 1000);
  if (!d) return "";
  gchar* s = g_date_time_format(d, "%Y-%m-%d %H:%M:%S");
  std::string r = s ? s : "";
  g_free(s);
  g_date_time_unref(d);
  return r + "." + std::to_string(1000 + ms % 1000).substr(1);
}

GtkWidget* rotuloDoDetalhe(const std::string& texto, const char* classe = nullptr, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  if (nome) gtk_widget_set_name(l, nome);
  return l;
}

void montarCorpoDoDetalhe(EstadoDoDetalhe* e);

void mudarDeAbaNoDetalhe(EstadoDoDetalhe* e, int aba) {
  e->aba = aba;
  e->limite = kPassoDoDetalhe;
  montarCorpoDoDetalhe(e);
}

void maisNoDetalhe(EstadoDoDetalhe* e, GtkWidget* lista) {
  GtkWidget* mais = gtk_button_new_with_label(t("Carregar mais"));
  gtk_widget_set_name(mais, "carregar-mais");
  gtk_widget_set_halign(mais, GTK_ALIGN_START);
  gtk_button_set_relief(GTK_BUTTON(mais), GTK_RELIEF_NONE);
  gtk::aoClicar(mais, [e] {
    e->limite += kPassoDoDetalhe;
    montarCorpoDoDetalhe(e);
  });
  gtk_box_pack_start(GTK_BOX(lista), mais, FALSE, FALSE, 0);
}

void tituloNoDetalhe(GtkWidget* lista, const char* texto) {
  GtkWidget* l = rotuloDoDetalhe(t(texto), "titulo");
  gtk_widget_set_margin_bottom(l, 10);
  gtk_box_pack_start(GTK_BOX(lista), l, FALSE, FALSE, 0);
}

void visaoGeralNoDetalhe(EstadoDoDetalhe* e, GtkWidget* lista) {
  const DadosDoDetalhe& d = e->dados;
  tituloNoDetalhe(lista, "Estado da conexão");
  for (const auto& [rotulo, valor] : d.informacoes) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(linha), rotuloDoDetalhe(t(rotulo), "dim-label"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), rotuloDoDetalhe(valor), TRUE, TRUE, 0);
    gtk_widget_set_name(linha, ("informacao-" + rotulo).c_str());
    gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
  }
  GtkWidget* pastas = rotuloDoDetalhe(t("Pastas permitidas"), "titulo");
  gtk_widget_set_margin_top(pastas, 18);
  gtk_box_pack_start(GTK_BOX(lista), pastas, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lista), rotuloDoDetalhe(t(d.notaDasPastas), "dim-label", "detalhe-nota-das-pastas"),
                     FALSE, FALSE, 0);
  for (const auto& p : d.pastas) {
    GtkWidget* l = rotuloDoDetalhe(p, "monospace");
    gtk_label_set_selectable(GTK_LABEL(l), TRUE);
    gtk_box_pack_start(GTK_BOX(lista), l, FALSE, FALSE, 0);
  }
  GtkWidget* atividade = rotuloDoDetalhe(t("Atividade neste lugar"), "titulo");
  gtk_widget_set_margin_top(atividade, 18);
  gtk_box_pack_start(GTK_BOX(lista), atividade, FALSE, FALSE, 0);
  const std::string contagem = std::to_string(d.conversas.size()) + " " + t("conversas") + " · " +
                               std::to_string(d.tarefas.size()) + " " + t("tarefas longas");
  gtk_box_pack_start(GTK_BOX(lista), rotuloDoDetalhe(contagem, nullptr, "detalhe-contagem"), FALSE, FALSE, 0);
}

void atividadesNoDetalhe(EstadoDoDetalhe* e, GtkWidget* lista, const std::vector<AtividadeDoLugar>& itens,
                         const char* vazio) {
  if (itens.empty()) {
    gtk_box_pack_start(GTK_BOX(lista), rotuloDoDetalhe(t(vazio), nullptr, "detalhe-vazio"), FALSE, FALSE, 0);
    return;
  }
  const int n = std::min<int>(e->limite, int(itens.size()));
  for (int i = 0; i < n; ++i) {
    const auto& a = itens[std::size_t(i)];
    GtkWidget* botao = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    gtk_widget_set_name(botao, ("atividade-" + std::to_string(i)).c_str());
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(linha),
                       gtk_image_new_from_icon_name(e->aba == 1 ? "mail-unread-symbolic" : "object-select-symbolic",
                                                    GTK_ICON_SIZE_BUTTON),
                       FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    for (const std::string* s : {&a.titulo, &a.subtitulo}) {
      GtkWidget* l = gtk_label_new(s->c_str());
      gtk_label_set_xalign(GTK_LABEL(l), 0);
      gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
      gtk_box_pack_start(GTK_BOX(textos), l, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(botao), linha);
    if (a.abrir) gtk::aoClicar(botao, a.abrir);
    gtk_box_pack_start(GTK_BOX(lista), botao, FALSE, FALSE, 0);
  }
  if (e->limite < int(itens.size())) maisNoDetalhe(e, lista);
}

void historicoNoDetalhe(EstadoDoDetalhe* e, GtkWidget* lista) {
  const DadosDoDetalhe& d = e->dados;
  // The log leaves out commands; the session history leaves out attempts.
  const EventoDeConexao fora = e->aba == 3 ? EventoDeConexao::comando : EventoDeConexao::conectando;
  std::vector<const RegistroDeConexao*> filtrados;
  for (const auto& r : d.eventos)
    if (r.evento != fora) filtrados.push_back(&r);
  gtk_box_pack_start(GTK_BOX(lista),
                     rotuloDoDetalhe(t("Somente neste aparelho. Últimos 50 por página; até 200 eventos por destino."),
                                     "dim-label"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(lista),
      rotuloDoDetalhe(t("Comandos e saídas não são armazenados. O histórico mostra sessões, duração e resultado."),
                      "dim-label"),
      FALSE, FALSE, 0);
  if (d.falhouAoGuardar) {
    GtkWidget* l = rotuloDoDetalhe(t("Não foi possível guardar o histórico neste aparelho."), "error",
                                   "detalhe-falhou-ao-guardar");
    gtk_widget_set_margin_top(l, 10);
    gtk_box_pack_start(GTK_BOX(lista), l, FALSE, FALSE, 0);
  }
  if (filtrados.empty()) {
    GtkWidget* l = rotuloDoDetalhe(t("Nenhum evento local registrado ainda."), nullptr, "detalhe-vazio");
    gtk_widget_set_margin_top(l, 14);
    gtk_box_pack_start(GTK_BOX(lista), l, FALSE, FALSE, 0);
    return;
  }
  const int n = std::min<int>(e->limite, int(filtrados.size()));
  for (int i = 0; i < n; ++i) {
    const RegistroDeConexao& r = *filtrados[std::size_t(i)];
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(linha, ("evento-" + std::to_string(r.em * 1000) + "-" + nomeDoEventoNoDetalhe(r.evento)).c_str());
    if (i == 0) gtk_widget_set_margin_top(linha, 14);
    const bool erro = r.evento == EventoDeConexao::erro;
    GtkWidget* icone =
        gtk_image_new_from_icon_name(erro ? "dialog-error-symbolic" : "radio-symbolic", GTK_ICON_SIZE_MENU);
    gtk_style_context_add_class(gtk_widget_get_style_context(icone), erro ? "error" : "dim-label");
    gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(textos), rotuloDoDetalhe(t(textoDoEvento(r)), nullptr, "evento-texto"), FALSE, FALSE, 0);
    std::string quando = horaLocalDoDetalhe(r.em);
    if (r.duracao) quando += " · " + std::to_string(*r.duracao) + " ms";
    if (r.codigo) quando += std::string(" · ") + t("Código de saída") + ": " + std::to_string(*r.codigo);
    gtk_box_pack_start(GTK_BOX(textos), rotuloDoDetalhe(quando, "dim-label", "evento-quando"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
  }
  if (e->limite < int(filtrados.size())) maisNoDetalhe(e, lista);
}

void montarCorpoDoDetalhe(EstadoDoDetalhe* e) {
  if (e->corpo) gtk_widget_destroy(e->corpo);
  const DadosDoDetalhe& d = e->dados;
  e->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(topo), 18);
  gtk_widget_set_margin_top(topo, 0);

  GtkWidget* detalhe = rotuloDoDetalhe(d.lugar.detalhe, "dim-label", "detalhe-detalhe");
  gtk_label_set_selectable(GTK_LABEL(detalhe), TRUE);
  gtk_box_pack_start(GTK_BOX(topo), detalhe, FALSE, FALSE, 0);

  GtkWidget* estado = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(estado), gtk_label_new("●"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(estado), rotuloDoDetalhe(t(rotuloDoEstadoNoDetalhe(d.lugar.estado)), nullptr, "detalhe-estado"),
                     FALSE, FALSE, 0);
  GtkWidget* dono = gtk_label_new(d.lugar.dono.c_str());
  gtk_widget_set_name(dono, "detalhe-dono");
  gtk_label_set_ellipsize(GTK_LABEL(dono), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(dono), "dim-label");
  gtk_box_pack_start(GTK_BOX(estado), dono, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), estado, FALSE, FALSE, 0);

  if (!d.acoes.empty()) {
    GtkWidget* acoes = gtk_flow_box_new();
    gtk_widget_set_name(acoes, "detalhe-acoes");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(acoes), GTK_SELECTION_NONE);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(acoes), 6);
    for (const auto& a : d.acoes) {
      GtkWidget* b = gtk_button_new_with_label(a.rotulo.c_str());
      gtk_widget_set_name(b, a.nome.c_str());
      if (!a.icone.empty())
        gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(a.icone.c_str(), GTK_ICON_SIZE_BUTTON));
      gtk_widget_set_sensitive(b, a.ativo);
      if (a.aoTocar) gtk::aoClicar(b, a.aoTocar);
      gtk_container_add(GTK_CONTAINER(acoes), b);
    }
    gtk_box_pack_start(GTK_BOX(topo), acoes, FALSE, FALSE, 0);
  }

  GtkWidget* abas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  for (int i = 0; i < 5; ++i) {
    GtkWidget* b = gtk_button_new_with_label(t(kAbasDoDetalhe[i]));
    gtk_widget_set_name(b, ("detalhe-aba-" + std::to_string(i)).c_str());
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    if (i == e->aba) gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
    gtk::aoClicar(b, [e, i] { mudarDeAbaNoDetalhe(e, i); });
    gtk_box_pack_start(GTK_BOX(abas), b, FALSE, FALSE, 0);
  }
  GtkWidget* faixa = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(faixa), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(faixa), abas);
  gtk_box_pack_start(GTK_BOX(topo), faixa, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(e->corpo), topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(e->corpo), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(lista, ("conteudo-detalhe-" + std::to_string(e->aba)).c_str());
  gtk_container_set_border_width(GTK_CONTAINER(lista), 18);
  switch (e->aba) {
  case 0: visaoGeralNoDetalhe(e, lista); break;
  case 1: atividadesNoDetalhe(e, lista, d.conversas, "Nenhuma conversa neste lugar ainda."); break;
  case 2: atividadesNoDetalhe(e, lista, d.tarefas, "Nenhuma tarefa longa neste lugar."); break;
  default: historicoNoDetalhe(e, lista); break;
  }
  gtk_container_add(GTK_CONTAINER(rolagem), lista);
  gtk_box_pack_start(GTK_BOX(e->corpo), rolagem, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(e->raiz), e->corpo, TRUE, TRUE, 0);
  gtk_widget_show_all(e->corpo);
}

void marcarCopiadoNoDetalhe(EstadoDoDetalhe* e) {
  gtk_button_set_image(GTK_BUTTON(e->copiar),
                       gtk_image_new_from_icon_name(e->copiado ? "object-select-symbolic" : "edit-copy-symbolic",
                                                    GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_tooltip_text(e->copiar, t(e->copiado ? "Diagnóstico copiado" : "Copiar diagnóstico"));
}

} // namespace

const char* textoDoEvento(const RegistroDeConexao& r) {
  switch (r.evento) {
  case EventoDeConexao::conectando: return "Conexão iniciada";
  case EventoDeConexao::conectou: return "Conectou";
  case EventoDeConexao::retomou: return "Conexão retomada";
  case EventoDeConexao::caiu: return "A conexão caiu";
  case EventoDeConexao::desconectou: return "Sessão desconectada";
  case EventoDeConexao::comando: return r.codigo ? "Comando finalizado" : "Comando sem código de saída";
  case EventoDeConexao::erro: break;
  }
  if (r.falha == FalhaDeConexao::autenticacao) return "A autenticação foi recusada. Revise a credencial no cofre.";
  if (r.falha == FalhaDeConexao::identidade) return "A identidade do servidor mudou. Confira antes de reconectar.";
  if (r.falha == FalhaDeConexao::rede) return "O servidor não respondeu. Confira a rede e a porta.";
  return "Não foi possível conectar. Revise a configuração.";
}

GtkWidget* DetalheDoLugar(DadosDoDetalhe dados) {
  auto* e = new EstadoDoDetalhe{.dados = std::move(dados)};
  e->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->raiz, "detalhe-do-lugar");
  g_object_set_data_full(G_OBJECT(e->raiz), kEstadoDoDetalhe, e,
                         [](gpointer p) { delete static_cast<EstadoDoDetalhe*>(p); });

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(cabeca), 18);
  gtk_widget_set_margin_bottom(cabeca, 0);
  gtk_box_pack_start(GTK_BOX(cabeca),
                     gtk_image_new_from_icon_name(iconeDoTipoNoDetalhe(e->dados.lugar.tipo), GTK_ICON_SIZE_LARGE_TOOLBAR),
                     FALSE, FALSE, 0);
  GtkWidget* titulo = e->titulo = gtk_label_new(e->dados.lugar.titulo.c_str());
  gtk_widget_set_name(titulo, "detalhe-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_lines(GTK_LABEL(titulo), 2);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(cabeca), titulo, TRUE, TRUE, 0);
  e->copiar = gtk_button_new();
  gtk_widget_set_name(e->copiar, "detalhe-copiar");
  gtk_button_set_relief(GTK_BUTTON(e->copiar), GTK_RELIEF_NONE);
  marcarCopiadoNoDetalhe(e);
  gtk::aoClicar(e->copiar, [e] {
    const std::string texto = diagnosticoDoLugar(e->dados.lugar, e->dados.eventos);
    gtk_clipboard_set_text(gtk_widget_get_clipboard(e->copiar, GDK_SELECTION_CLIPBOARD), texto.c_str(), -1);
    e->copiado = true;
    marcarCopiadoNoDetalhe(e);
  });
  gtk_box_pack_start(GTK_BOX(cabeca), e->copiar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(e->raiz), cabeca, FALSE, FALSE, 0);
  montarCorpoDoDetalhe(e);
  gtk_widget_show_all(e->raiz);
  return e->raiz;
}

bool atualizarDetalheDoLugar(GtkWidget* pagina, DadosDoDetalhe dados) {
  EstadoDoDetalhe* e = estadoDoDetalhe(pagina);
  if (!e || e->dados.lugar.id != dados.lugar.id) return false;
  e->dados = std::move(dados);
  gtk_label_set_text(GTK_LABEL(e->titulo), e->dados.lugar.titulo.c_str());
  montarCorpoDoDetalhe(e);
  return true;
}

} // namespace zerezi
