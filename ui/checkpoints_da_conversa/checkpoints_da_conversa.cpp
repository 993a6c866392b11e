#include "ui/checkpoints_da_conversa/checkpoints_da_conversa.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/turnos/mensagens/revisao_de_edicoes.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "ui/checkpoints_da_conversa/fontes_de_checkpoints.hpp"
#include "ui/menus/largura.hpp"
#include "ui/moldura/acoes_da_lateral/acoes_da_lateral.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {
namespace {

constexpr const char* kIconeComMudancas = "view-dual-symbolic";
constexpr const char* kIconeRestaurado = "document-revert-symbolic";

std::optional<CheckpointDoTurno> checkpointDaMensagem(const Message& m) {
  if (!m.execucao || !m.execucao->checkpoint) return std::nullopt;
  const auto j = m.execucao->toJson();
  if (!j.contains("checkpoint")) return std::nullopt;
  return CheckpointDoTurno::fromJson(j["checkpoint"]);
}

std::string numaLinha(std::string texto) {
  std::replace_if(texto.begin(), texto.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  return texto;
}

GtkWidget* rotuloDoCheckpoint(const std::string& texto, const char* nome, bool fraco) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 1);
  gtk_widget_set_hexpand(l, TRUE);
  if (fraco) gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

// A dense row: icon, title over a one-line subtitle, chevron.
GtkWidget* linhaDoCheckpoint(const std::string& nome, const LinhaDeCheckpoint& l, std::function<void()> aoTocar) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  atk_object_set_name(gtk_widget_get_accessible(b), (l.titulo + " · " + l.subtitulo).c_str());
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* icone = gtk_image_new_from_icon_name(l.icone.c_str(), GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(icone, "icone-do-checkpoint");
  gtk_box_pack_start(GTK_BOX(caixa), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(textos), rotuloDoCheckpoint(l.titulo, "titulo-do-checkpoint", false), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), rotuloDoCheckpoint(l.subtitulo, "subtitulo-do-checkpoint", true), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), caixa);
  gtk::aoClicar(b, std::move(aoTocar));
  return b;
}

GtkWidget* divisoriaDosCheckpoints() {
  GtkWidget* s = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_margin_top(s, 2);
  gtk_widget_set_margin_bottom(s, 2);
  return s;
}

// What the person chose: an answer by its id, or another checkpoint by its
// place in `outros`.
struct EscolhaDeCheckpoint {
  std::string mensagemId;
  int outro = -1;
};

} // namespace

std::string tituloDoCheckpoint(std::int64_t criadoEm) {
  GDateTime* d = g_date_time_new_from_unix_local(criadoEm / 1000);
  if (!d) return {};
  gchar* data = g_date_time_format(d, "%x");
  gchar* hora = g_date_time_format(d, "%H:%M");
  std::string r = std::string(data ? data : "") + " · " + (hora ? hora : "");
  g_free(data);
  g_free(hora);
  g_date_time_unref(d);
  return r;
}

LinhaDeCheckpoint linhaDaResposta(const Message& m) {
  LinhaDeCheckpoint l;
  const auto c = checkpointDaMensagem(m);
  l.icone = c && c->podeDesfazer() ? kIconeComMudancas : kIconeRestaurado;
  l.titulo = tituloDoCheckpoint(c ? c->criadoEm : 0);
  const std::size_t n = c ? c->arquivos.size() : 0;
  l.subtitulo = numaLinha(std::to_string(n) + " " + t("arquivos") + " · " + (m.execucao ? m.execucao->pedido : ""));
  return l;
}

FontesDeCheckpoints& FontesDeCheckpoints::instance() {
  static FontesDeCheckpoints f;
  return f;
}

base::Tarefa<void> abrirCheckpointDaConversa(GtkWidget* origem, AppState& estado, std::string conversaId,
                                             Message mensagem, OpcoesDosCheckpoints opcoes) {
  const auto c = checkpointDaMensagem(mensagem);
  if (!c) co_return;
  EntradasDaRevisaoDeCodigo e;
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  e.janela = topo && GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
  for (const auto& a : c->arquivos)
    if (!a.hashDepois.empty()) e.arquivos.push_back(a);
  if (e.arquivos.empty()) co_return;
  e.acoes = mensagem.acoes;
  e.criterios = mensagem.execucao->criterios;
  e.evidencias = mensagem.execucao->evidencias;
  e.pendencias = mensagem.execucao->pendencias;
  e.operacoes = operacoesDaRevisaoDaResposta(estado, std::move(conversaId), mensagem.id(), opcoes);
  auto revisao = mostrarRevisaoDeCodigo(std::move(e));
  co_await std::move(revisao);
}

base::Tarefa<void> mostrarCheckpointsDaConversa(GtkWidget* origem, AppState& estado, std::string conversaId,
                                                OpcoesDosCheckpoints opcoes) {
  gtk::WidgetVivo vivo(origem);
  auto lidas = checkpointsDaConversa(estado, conversaId);
  std::vector<Message> respostas = co_await std::move(lidas);
  std::vector<OutroCheckpointDaConversa> outros;
  for (const auto* fonte : {&FontesDeCheckpoints::instance().git, &FontesDeCheckpoints::instance().comandos}) {
    if (!*fonte) continue;
    auto leitura = (*fonte)(estado, conversaId);
    std::vector<OutroCheckpointDaConversa> lista = co_await std::move(leitura);
    for (auto& o : lista) outros.push_back(std::move(o));
  }
  if (!vivo.naTela()) co_return;

  std::vector<std::pair<std::string, LinhaDeCheckpoint>> linhas;
  for (const auto& m : respostas) linhas.emplace_back(m.id(), linhaDaResposta(m));
  std::vector<LinhaDeCheckpoint> linhasDosOutros;
  for (const auto& o : outros)
    linhasDosOutros.push_back({o.podeDesfazer ? kIconeComMudancas : kIconeRestaurado, tituloDoCheckpoint(o.criadoEm),
                               numaLinha(o.resumo)});

  largura::ConstrutorDeEscolha<EscolhaDeCheckpoint> construtor =
      [linhas, linhasDosOutros](std::function<void(EscolhaDeCheckpoint)> escolher,
                                std::function<void()>) -> GtkWidget* {
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(lista, "checkpoints-da-conversa");
    GtkWidget* titulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(titulo, "titulo-dos-checkpoints");
    gtk_container_set_border_width(GTK_CONTAINER(titulo), 6);
    gtk_box_pack_start(GTK_BOX(titulo),
                       gtk_image_new_from_icon_name("document-open-recent-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                       FALSE, 0);
    GtkWidget* rotulo = gtk_label_new(t("Checkpoints da conversa"));
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
    gtk_box_pack_start(GTK_BOX(titulo), rotulo, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(lista), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(lista), divisoriaDosCheckpoints(), FALSE, FALSE, 0);
    if (linhas.empty() && linhasDosOutros.empty()) {
      GtkWidget* vazio = gtk_label_new(t("Nenhuma alteração de arquivo nesta conversa."));
      gtk_widget_set_name(vazio, "checkpoints-vazio");
      gtk_label_set_line_wrap(GTK_LABEL(vazio), TRUE);
      gtk_label_set_xalign(GTK_LABEL(vazio), 0);
      gtk_container_set_border_width(GTK_CONTAINER(vazio), 8);
      gtk_box_pack_start(GTK_BOX(lista), vazio, FALSE, FALSE, 0);
    }
    for (const auto& [id, l] : linhas)
      gtk_box_pack_start(GTK_BOX(lista),
                         linhaDoCheckpoint("checkpoint-" + id, l, [escolher, id] { escolher({.mensagemId = id}); }),
                         FALSE, FALSE, 0);
    if (!linhasDosOutros.empty() && !linhas.empty())
      gtk_box_pack_start(GTK_BOX(lista), divisoriaDosCheckpoints(), FALSE, FALSE, 0);
    for (std::size_t i = 0; i < linhasDosOutros.size(); ++i) {
      const int n = static_cast<int>(i);
      gtk_box_pack_start(GTK_BOX(lista),
                         linhaDoCheckpoint("outro-checkpoint-" + std::to_string(i), linhasDosOutros[i],
                                           [escolher, n] { escolher({.outro = n}); }),
                         FALSE, FALSE, 0);
    }
    gtk_widget_show_all(lista);
    return lista;
  };
  auto dropdown = largura::escolherNoDropdown<EscolhaDeCheckpoint>(origem, std::move(construtor),
                                                                   {.largura = 360, .alturaMax = 480});
  const std::optional<EscolhaDeCheckpoint> escolha = co_await std::move(dropdown);
  if (!escolha || !vivo.naTela()) co_return;
  if (escolha->outro >= 0) {
    auto& o = outros[static_cast<std::size_t>(escolha->outro)];
    if (!o.abrir) co_return;
    auto abrir = o.abrir(origem);
    co_await std::move(abrir);
    co_return;
  }
  for (auto& m : respostas)
    if (m.id() == escolha->mensagemId) {
      auto abrir = abrirCheckpointDaConversa(origem, estado, conversaId, std::move(m), opcoes);
      co_await std::move(abrir);
      co_return;
    }
}

void instalarCheckpointsDaConversa(AppState& estado) {
  instalarFontesDeCheckpoints();
  GanchosDasAcoes::instance().checkpoints = [&estado](GtkWidget* origem, const std::string& conversaId) {
    base::disparar(mostrarCheckpointsDaConversa(origem, estado, conversaId), "mostrar os checkpoints da conversa");
  };
}

} // namespace zerezi
