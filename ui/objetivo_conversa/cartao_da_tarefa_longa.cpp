// The goal card of the tasks panel and its four controls.
#include <gtk/gtk.h>

#include <memory>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/tarefas/tarefas.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/objetivo_conversa/objetivo_conversa.hpp"
#include "ui/objetivo_conversa/objetivo_conversa_privado.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace objetivo_conversa {

namespace {

// A task of the conversation as it stood when a control was pressed.
bool ehAgente(const Tarefa& t) { return t.agente; }

// The turn stops, the running workers pause (command tasks go on), then the
// mission, with a reason that says how to go on.
base::Tarefa<void> pausar(AppState* estado, std::string conversa) {
  motorDeTurnos(*estado).stopEm(conversa, false);
  for (const Tarefa& t : Tarefas::instance().daConversa(conversa)) {
    if (!ehAgente(t) || t.estado != EstadoTarefa::rodando) continue;
    auto pausa = Tarefas::instance().pausar(t.id);
    co_await std::move(pausa); // a worker that refuses stays as it was
  }
  auto missao = MissoesLongas::instance().pausar(conversa, t("Pausada pela pessoa. Retome pelo último checkpoint seguro."));
  co_await std::move(missao);
}

base::Tarefa<void> retomar(AppState* estado, GtkWidget* cartao, std::string conversa, std::string mensagemId) {
  gtk::WidgetVivo vivo(cartao);
  bool aceita = false;
  if (!mensagemId.empty()) {
    auto retomada = trabalhoEmSegundoPlano(*estado).retomarTarefa(conversa, mensagemId, {.aguardarConclusao = false});
    aceita = co_await std::move(retomada);
  }
  if (aceita) {
    for (const Tarefa& t : Tarefas::instance().daConversa(conversa)) {
      if (!ehAgente(t) || t.estado != EstadoTarefa::pausada) continue;
      auto volta = Tarefas::instance().retomar(t.id);
      co_await std::move(volta);
    }
    co_return;
  }
  if (!vivo.naTela()) co_return;
  const auto recusa = trabalhoEmSegundoPlano(*estado).recusaDaRetomada(conversa);
  avisarNoTopo(vivo.widget(), {.texto = recusa && !base::aparar(recusa->motivo).empty()
                                            ? recusa->motivo
                                            : t("Não há um checkpoint seguro disponível para retomar.")});
}

base::Tarefa<void> editar(GtkWidget* cartao, std::string conversa, std::string pedido) {
  auto pergunta = acoes::pedirTexto(cartao, {.nome = "editar-meta",
                                             .titulo = t("Editar a meta"),
                                             .valor = pedido,
                                             .dica = t("Descreva o resultado que precisa ser concluído"),
                                             .confirmar = t("Salvar"),
                                             .linhasMinimas = 3,
                                             .linhasMaximas = 8});
  const std::optional<std::string> texto = co_await std::move(pergunta);
  if (!texto || base::aparar(*texto).empty()) co_return;
  auto muda = MissoesLongas::instance().atualizarObjetivo(conversa, *texto);
  co_await std::move(muda);
}

base::Tarefa<void> descartar(AppState* estado, GtkWidget* cartao, std::string conversa) {
  auto pergunta = acoes::perguntar(cartao, "descartar-tarefa-longa", t("Descartar a tarefa longa?"),
                                   t("A tarefa longa e os agentes desta conversa serão interrompidos. O histórico e os "
                                     "checkpoints permanecem salvos."),
                                   {{.rotulo = t("Descartar"), .resposta = "descartar", .preenchido = true}});
  if (co_await std::move(pergunta) != std::optional<std::string>("descartar")) co_return;
  motorDeTurnos(*estado).stopEm(conversa, true);
  for (const Tarefa& t : Tarefas::instance().daConversa(conversa)) {
    if (t.estado != EstadoTarefa::rodando && t.estado != EstadoTarefa::pausada) continue;
    auto para = Tarefas::instance().parar(t.id);
    co_await std::move(para);
  }
  auto missao = MissoesLongas::instance().parar(conversa, t("Tarefa longa descartada pela pessoa."));
  co_await std::move(missao);
}

struct Cartao {
  AppState& estado;
  std::string conversa;
  GtkWidget* raiz = nullptr;
  GtkWidget* vazio = nullptr;
  GtkWidget* moldura = nullptr;
  GtkWidget* quadroDoIcone = nullptr;
  GtkWidget* icone = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* tempo = nullptr;
  GtkWidget* pedido = nullptr;
  GtkWidget* motivo = nullptr;
  GtkWidget* meta = nullptr;
  GtkWidget* alternar = nullptr; // "Pausar" or "Retomar"
  GtkWidget* rotuloDoAlternar = nullptr;
  GtkWidget* iconeDoAlternar = nullptr;
  std::string cor;
  std::string marcacao;
  std::optional<MissaoLonga> missao;

  void redesenhar();
  void montar();
};

GtkWidget* botaoDoCartao(const char* nome, const char* icone, const char* rotulo, GtkWidget** texto,
                         GtkWidget** imagem) {
  GtkWidget* b = gtk::botaoDeLinha(nome, icone, t(rotulo), texto);
  atk_object_set_name(gtk_widget_get_accessible(b), t(rotulo));
  if (imagem) {
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(b))));
    *imagem = filhos ? GTK_WIDGET(filhos->data) : nullptr;
    g_list_free(filhos);
  }
  return b;
}

void Cartao::montar() {
  raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, ("tarefa-longa-" + conversa).c_str());
  vazio = gtk_label_new(t("Nenhuma tarefa longa nesta conversa. Quando a IA trabalha em várias rodadas no modo Code, "
                          "a meta, o progresso e os controles aparecem aqui."));
  gtk_widget_set_name(vazio, "tarefa-longa-vazia");
  gtk_label_set_line_wrap(GTK_LABEL(vazio), TRUE);
  gtk_label_set_justify(GTK_LABEL(vazio), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(vazio), 40);
  gtk_style_context_add_class(gtk_widget_get_style_context(vazio), "dim-label");
  gtk_widget_set_margin_top(vazio, 24);
  gtk_widget_set_margin_start(vazio, 16);
  gtk_widget_set_margin_end(vazio, 16);
  gtk_box_pack_start(GTK_BOX(raiz), vazio, FALSE, FALSE, 0);

  moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(moldura, "cartao-da-tarefa-longa");
  gtk_box_pack_start(GTK_BOX(raiz), moldura, FALSE, FALSE, 0);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  quadroDoIcone = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_size_request(quadroDoIcone, 20, 20);
  gtk_widget_set_valign(quadroDoIcone, GTK_ALIGN_CENTER);
  icone = gtk_image_new();
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 14);
  gtk_widget_set_size_request(icone, 20, 20);
  gtk_box_pack_start(GTK_BOX(quadroDoIcone), icone, FALSE, FALSE, 0);
  titulo = gtk_label_new("");
  gtk_widget_set_name(titulo, "tarefa-longa-estado");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  tempo = gtk_label_new("");
  gtk_widget_set_name(tempo, "tarefa-longa-tempo");
  gtk_style_context_add_class(gtk_widget_get_style_context(tempo), "dim-label");
  gtk_box_pack_start(GTK_BOX(cabeca), quadroDoIcone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), titulo, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(cabeca), tempo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(moldura), cabeca, FALSE, FALSE, 0);

  auto texto = [this](const char* nome) {
    GtkWidget* l = gtk_label_new("");
    gtk_widget_set_name(l, nome);
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_box_pack_start(GTK_BOX(moldura), l, FALSE, FALSE, 0);
    return l;
  };
  pedido = texto("tarefa-longa-pedido");
  gtk_label_set_line_wrap(GTK_LABEL(pedido), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(pedido), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(GTK_LABEL(pedido), 3);
  gtk_label_set_ellipsize(GTK_LABEL(pedido), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(pedido), 40);
  motivo = texto("tarefa-longa-motivo");
  gtk_label_set_line_wrap(GTK_LABEL(motivo), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(motivo), 40);
  gtk_widget_set_no_show_all(motivo, TRUE);
  meta = texto("tarefa-longa-meta");
  gtk_label_set_ellipsize(GTK_LABEL(meta), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(meta), "dim-label");

  GtkWidget* controles = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  alternar = botaoDoCartao("tarefa-longa-pausar", "media-playback-pause-symbolic", "Pausar", &rotuloDoAlternar,
                           &iconeDoAlternar);
  GtkWidget* editarMeta = botaoDoCartao("tarefa-longa-editar", "document-edit-symbolic", "Editar meta", nullptr, nullptr);
  GtkWidget* descartarMissao =
      botaoDoCartao("tarefa-longa-descartar", "window-close-symbolic", "Descartar", nullptr, nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(descartarMissao), "dim-label");
  for (GtkWidget* b : {alternar, editarMeta, descartarMissao}) gtk_box_pack_start(GTK_BOX(controles), b, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(moldura), controles, FALSE, FALSE, 0);

  // The controls act on the mission as it is when pressed.
  gtk::aoClicar(alternar, [this] {
    if (!missao) return;
    if (pedeAtencao(missao->estado))
      base::disparar(retomar(&estado, raiz, conversa, base::aparar(missao->ultimaMensagemId)), "retomar a tarefa longa");
    else base::disparar(pausar(&estado, conversa), "pausar a tarefa longa");
  });
  gtk::aoClicar(editarMeta, [this] {
    if (missao) base::disparar(editar(raiz, conversa, missao->pedido), "editar a meta da tarefa longa");
  });
  gtk::aoClicar(descartarMissao,
                [this] { base::disparar(descartar(&estado, raiz, conversa), "descartar a tarefa longa"); });
}

void Cartao::redesenhar() {
  missao = tarefaLongaVisivel(conversa);
  gtk_widget_set_visible(vazio, !missao);
  gtk_widget_set_visible(moldura, missao.has_value());
  if (!missao) return;
  const EstadoMissaoLonga e = missao->estado;
  const bool atencao = pedeAtencao(e);
  if (cor != corDoEstado(e)) {
    cor = corDoEstado(e);
    estiloLocal(moldura, "padding: 10px; border-radius: 10px; border: 1px solid alpha(" + cor + ", 0.45);");
    estiloLocal(quadroDoIcone, "border-radius: 6px; background-color: alpha(" + cor + ", 0.16);");
    estiloLocal(icone, "color: " + cor + ";");
    estiloLocal(titulo, "color: " + cor + "; font-weight: bold;");
    estiloLocal(motivo, "color: " + cor + ";");
    gtk_image_set_from_icon_name(GTK_IMAGE(icone), iconeDoEstado(e), GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(icone), 14);
    gtk_widget_set_name(alternar, atencao ? "tarefa-longa-retomar" : "tarefa-longa-pausar");
    gtk::definirTexto(rotuloDoAlternar, t(atencao ? "Retomar" : "Pausar"));
    atk_object_set_name(gtk_widget_get_accessible(alternar), t(atencao ? "Retomar" : "Pausar"));
    if (iconeDoAlternar)
      gtk_image_set_from_icon_name(GTK_IMAGE(iconeDoAlternar),
                                   atencao ? "media-playback-start-symbolic" : "media-playback-pause-symbolic",
                                   GTK_ICON_SIZE_MENU);
  }
  gtk::definirTexto(titulo, tituloDoEstado(e));
  if (const std::string m = marcacaoDoTempo(tempoDaTarefaLonga(std::chrono::milliseconds(missao->duracao(agoraMs())))); m != marcacao) {
    marcacao = m;
    gtk_label_set_markup(GTK_LABEL(tempo), m.c_str());
  }
  gtk::definirTexto(pedido, missao->pedido);
  const std::string passo = base::aparar(missao->proximoPasso);
  gtk_widget_set_visible(motivo, atencao && !passo.empty());
  if (atencao && !passo.empty()) gtk::definirTexto(motivo, passo);
  std::string partes = std::string(t("Ciclo")) + " " + std::to_string(missao->ciclo);
  std::size_t agentes = 0;
  // Counted in place: a redraw comes with each burst of a worker's events,
  // and copying the tasks would copy all of them.
  for (const Tarefa& x : Tarefas::instance().lista) agentes += x.conversaId == conversa && ehAgente(x);
  if (agentes > 0) partes += " · " + std::to_string(agentes) + " " + t(agentes == 1 ? "agente" : "agentes");
  if (!base::aparar(missao->modelo).empty()) partes += " · " + motorDeTurnos(estado).rotuloDoModelo(missao->modelo);
  gtk::definirTexto(meta, partes);
}

} // namespace

} // namespace objetivo_conversa

GtkWidget* cartaoDaTarefaLonga(AppState& estado, std::string conversaId) {
  using namespace objetivo_conversa;
  auto* c = new Cartao{.estado = estado, .conversa = base::aparar(conversaId)};
  c->montar();
  auto* ouve = new OuveTarefaLonga(
      estado, [c] { c->redesenhar(); }, [c] { return c->missao && c->missao->emAndamento(); });
  g_object_set_data_full(G_OBJECT(c->raiz), "zerezi-cartao-da-tarefa-longa", c,
                         [](gpointer d) { delete static_cast<Cartao*>(d); });
  g_object_set_data_full(G_OBJECT(c->raiz), "zerezi-ouve-tarefa-longa", ouve,
                         [](gpointer d) { delete static_cast<OuveTarefaLonga*>(d); });
  gtk_widget_show_all(c->raiz);
  c->redesenhar();
  ouve->seguir(c->raiz, c->raiz);
  return c->raiz;
}

} // namespace zerezi
