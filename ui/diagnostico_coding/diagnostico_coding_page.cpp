#include "ui/diagnostico_coding/diagnostico_coding_page.hpp"

#include <gtk/gtk.h>

#include <charconv>
#include <cmath>
#include <coroutine>
#include <fstream>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "core/governanca/conclusao/avaliador_coding.hpp"
#include "core/governanca/conclusao/metricas_coding.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/preferencias/store.hpp"
#include "llm/transportes/registry.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

using conta_extra::rotulo;

constexpr const char* kNomeDoArquivoDeDiagnostico = "zerezi-diagnostico-coding.json";

// One decimal with a point, whatever the locale says.
std::string umDecimal(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

struct PaginaDeDiagnostico {
  AppState& estado;
  GtkWidget* raiz = nullptr;
  GtkWidget* figuras = nullptr;   // the tiles, redrawn from the stored events
  GtkWidget* avaliacao = nullptr; // the result of the last check run here
  GtkWidget* exportar = nullptr;
  std::optional<ResultadoAvaliacoesCoding> ultimaAvaliacao;
  bool exportando = false;
  // Work started here outlives the page; it only touches the page while this lives.
  std::shared_ptr<int> vida = std::make_shared<int>(0);

  explicit PaginaDeDiagnostico(AppState& e) : estado(e) {}
  void desenharFiguras();
  void desenharAvaliacao();
  void desenharExportar();
};

GtkWidget* cartaoDoDiagnostico(const char* nome, GtkWidget* conteudo) {
  GtkWidget* c = gtk_frame_new(nullptr);
  gtk_widget_set_name(c, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(c), "cartao");
  g_object_set(conteudo, "margin", 12, nullptr);
  gtk_container_add(GTK_CONTAINER(c), conteudo);
  return c;
}

GtkWidget* tituloDoDiagnostico(const char* nome, const std::string& texto) {
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_widget_set_name(l, nome);
  gchar* m = g_markup_printf_escaped("<span size='large' weight='bold'>%s</span>", texto.c_str());
  gtk_label_set_markup(GTK_LABEL(l), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  return l;
}

// A figure tile: the value large and bold above its label.
GtkWidget* metricaDoDiagnostico(const std::string& id, const std::string& rotuloDaFigura, const std::string& valor) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_size_request(coluna, 170, -1);
  GtkWidget* v = gtk_label_new(nullptr);
  gtk_widget_set_name(v, ("diagnostico-valor-" + id).c_str());
  gchar* m = g_markup_printf_escaped("<span size='x-large' weight='bold'>%s</span>", valor.c_str());
  gtk_label_set_markup(GTK_LABEL(v), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(v), 0);
  gtk_label_set_line_wrap(GTK_LABEL(v), TRUE);
  gtk_label_set_lines(GTK_LABEL(v), 2);
  gtk_label_set_ellipsize(GTK_LABEL(v), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(v), 16);
  gtk_box_pack_start(GTK_BOX(coluna), v, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), rotulo("diagnostico-rotulo", rotuloDaFigura, true), FALSE, FALSE, 0);
  return cartaoDoDiagnostico(("diagnostico-figura-" + id).c_str(), coluna);
}

void PaginaDeDiagnostico::desenharFiguras() {
  gtk::esvaziar(figuras);
  const auto f = figurasDoDiagnostico(MetricasCoding(estado.store).resumo());
  const std::pair<const char*, std::pair<const char*, const std::string*>> tiles[] = {
      {"tarefas", {"Tarefas", &f.tarefas}},
      {"conclusao", {"Conclusão", &f.conclusao}},
      {"testes", {"Testes", &f.testes}},
      {"falhas", {"Falhas", &f.falhas}},
      {"fallbacks", {"Fallbacks", &f.fallbacks}},
      {"tempo", {"Tempo médio", &f.tempoMedio}},
      {"rodadas", {"Rodadas médias", &f.rodadasMedias}},
      {"custo", {"Custo informado", &f.custo}},
  };
  for (const auto& [id, par] : tiles)
    gtk_flow_box_insert(GTK_FLOW_BOX(figuras), metricaDoDiagnostico(id, t(par.first), *par.second), -1);
  gtk_widget_show_all(figuras);
}

void PaginaDeDiagnostico::desenharAvaliacao() {
  gtk::esvaziar(avaliacao);
  if (!ultimaAvaliacao) return;
  const auto& r = *ultimaAvaliacao;
  GtkWidget* linha = gtk_label_new(nullptr);
  gtk_widget_set_name(linha, "diagnostico-avaliacao-resultado");
  const std::string texto = std::to_string(r.aprovados()) + "/" + std::to_string(r.casos.size()) + " · " +
                            t(r.passou() ? "Aprovado" : "Reprovado");
  gchar* m = g_markup_printf_escaped("<span foreground='%s' weight='bold'>%s</span>",
                                     r.passou() ? "#2e9e57" : "#d13b3b", texto.c_str());
  gtk_label_set_markup(GTK_LABEL(linha), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(linha), 0);
  gtk_box_pack_start(GTK_BOX(avaliacao), linha, FALSE, FALSE, 0);
  for (const auto& c : r.casos) {
    GtkWidget* caso = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_name(caso, c.passou ? "diagnostico-caso-passou" : "diagnostico-caso-falhou");
    GtkWidget* icone = gtk_image_new_from_icon_name(c.passou ? "emblem-ok-symbolic" : "dialog-error-symbolic",
                                                    GTK_ICON_SIZE_BUTTON);
    gtk_style_context_add_class(gtk_widget_get_style_context(icone), c.passou ? "sucesso" : "erro");
    gtk_widget_set_valign(icone, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(caso), icone, FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    GtkWidget* nome = gtk_label_new(nullptr);
    gchar* b = g_markup_printf_escaped("<b>%s</b>", t(c.nome.c_str()));
    gtk_label_set_markup(GTK_LABEL(nome), b);
    g_free(b);
    gtk_label_set_xalign(GTK_LABEL(nome), 0);
    gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos), rotulo("diagnostico-caso-detalhe", t(c.detalhe.c_str()), true), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caso), textos, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(avaliacao), caso, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(avaliacao);
}

void PaginaDeDiagnostico::desenharExportar() {
  gtk_widget_set_sensitive(exportar, !exportando);
  GtkWidget* imagem = exportando ? gtk_spinner_new() : gtk_image_new_from_icon_name("document-save-symbolic",
                                                                                    GTK_ICON_SIZE_BUTTON);
  if (exportando) gtk_spinner_start(GTK_SPINNER(imagem));
  gtk_button_set_image(GTK_BUTTON(exportar), imagem);
}

// Awaits where to save; nothing when the person cancelled.
struct OndeSalvarODiagnostico {
  struct Estado {
    std::optional<std::string> caminho;
    std::coroutine_handle<> h;
    bool chamando = false;
    bool respondeu = false;
  };
  std::shared_ptr<Estado> e = std::make_shared<Estado>();
  GtkWidget* contexto;
  bool await_ready() const noexcept { return false; }
  // An answer given before the chooser returns goes on without suspending:
  // resuming from inside would end the task under this very call.
  bool await_suspend(std::coroutine_handle<> h) {
    e->h = h;
    e->chamando = true;
    escolhaDeOndeSalvar()(contexto, kNomeDoArquivoDeDiagnostico, [e = e](std::optional<std::string> r) {
      e->caminho = std::move(r);
      e->respondeu = true;
      if (e->chamando) return;
      if (auto h = std::exchange(e->h, {})) h.resume();
    });
    e->chamando = false;
    if (!e->respondeu) return true;
    e->h = {};
    return false;
  }
  std::optional<std::string> await_resume() { return e->caminho; }
};

base::Tarefa<void> exportarDiagnostico(PaginaDeDiagnostico* p, std::weak_ptr<int> vida) {
  p->exportando = true;
  p->desenharExportar();
  GtkWidget* raiz = p->raiz;
  std::optional<std::string> falha;
  bool exportou = false;
  try {
    const std::optional<std::string> caminho = co_await OndeSalvarODiagnostico{.contexto = raiz};
    if (caminho && !vida.expired()) {
      const auto avaliacao = p->ultimaAvaliacao ? *p->ultimaAvaliacao : AvaliadorCoding::executar();
      const std::string texto =
          RedatorDeSegredos::codificarDiagnostico(diagnosticoDoCoding(p->estado.store, avaliacao));
      std::ofstream f(*caminho, std::ios::binary | std::ios::trunc);
      f << texto;
      f.flush();
      if (!f) throw std::runtime_error(std::string(t("Não foi possível gravar o arquivo")));
      exportou = true;
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (vida.expired()) co_return;
  if (falha) {
    avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Não foi possível exportar")) + ": " + *falha});
  } else if (exportou) {
    avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Diagnóstico sanitizado exportado.")});
  }
  p->exportando = false;
  p->desenharExportar();
}

// One of the five device switches, read from and written to the settings store.
struct ChaveDoDiagnostico {
  const char* nome;
  const char* titulo;
  const char* explicacao;
  const char* icone;
  bool (Store::*ler)() const;
  base::Tarefa<void> (Store::*gravar)(bool);
  bool confirmarAoDesligar = false;
};

const std::vector<ChaveDoDiagnostico>& chavesDoDiagnostico() {
  static const std::vector<ChaveDoDiagnostico> c = {
      {"diagnostico-proteger-segredos", "Proteger segredos em APIs externas",
       "Chaves, tokens e senhas são substituídos antes de cada rodada enviada a uma API configurada por você. O "
       "histórico local continua intacto.",
       "dialog-password-symbolic", &Store::protegerSegredosApis, &Store::setProtegerSegredosApis},
      {"diagnostico-metricas-sincronizadas", "Compartilhar dados anônimos de confiabilidade",
       "Desligado por padrão. Envia somente contagens, duração, plataforma, versão e família do motor para melhorar o "
       "Zerezi. Nunca envia prompt, código, arquivos, caminhos, saída, e-mail ou id da conversa.",
       "send-to-symbolic", &Store::metricasCodingSincronizadas, &Store::setMetricasCodingSincronizadas},
      {"diagnostico-aprovar-antes", "Aprovar antes de gravar",
       "Ligado: aprove as edições pelas ferramentas de arquivo; comandos de terminal ficam indisponíveis para a IA. "
       "Desligado: gravar e deixar revisar.",
       "view-list-symbolic", &Store::aprovarAntesDeGravar, &Store::setAprovarAntesDeGravar},
      {"diagnostico-area-isolada", "Editar em área isolada segura",
       "Desligado por padrão: a IA escreve direto no projeto, e o que ela cria aparece na pasta na hora. Ligue para "
       "ela trabalhar numa cópia privada, que só é promovida ao projeto depois da verificação final — mais seguro "
       "contra execução interrompida, mas o arquivo demora a aparecer.",
       "media-playlist-shuffle-symbolic", &Store::isolamentoGit, &Store::setIsolamentoGit, true},
      {"diagnostico-metricas-locais", "Guardar métricas locais de confiabilidade",
       "Nada é enviado. O placar não guarda prompt, código, caminhos, conversa, modelo, e-mail ou saída de "
       "ferramenta.",
       "utilities-system-monitor-symbolic", &Store::metricasCoding, &Store::setMetricasCoding},
  };
  return c;
}

struct ChaveNaPagina {
  PaginaDeDiagnostico* p;
  const ChaveDoDiagnostico* chave;
  GtkWidget* interruptor = nullptr;
  gulong sinal = 0;
};

void gravarChave(ChaveNaPagina* c, bool valor) {
  base::disparar(
      [](ChaveNaPagina* c, std::weak_ptr<int> vida, bool valor) -> base::Tarefa<void> {
        auto gravar = (c->p->estado.store.*(c->chave->gravar))(valor);
        co_await std::move(gravar);
        if (vida.expired()) co_return;
        g_signal_handler_block(c->interruptor, c->sinal);
        gtk_switch_set_active(GTK_SWITCH(c->interruptor), (c->p->estado.store.*(c->chave->ler))());
        g_signal_handler_unblock(c->interruptor, c->sinal);
      }(c, c->p->vida, valor),
      "gravar uma proteção do coding");
}

// Turning safe editing off asks first; only "Usar edição direta" writes it.
void confirmarEdicaoDireta(ChaveNaPagina* c) {
  g_signal_handler_block(c->interruptor, c->sinal);
  gtk_switch_set_active(GTK_SWITCH(c->interruptor), TRUE);
  g_signal_handler_unblock(c->interruptor, c->sinal);
  GtkWidget* topo = gtk_widget_get_toplevel(c->interruptor);
  GtkWidget* d = gtk_message_dialog_new(GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr,
                                        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                        GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", t("Editar diretamente no projeto?"));
  gtk_widget_set_name(d, "diagnostico-confirmar-edicao-direta");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(d), "%s",
      t("A edição direta remove a barreira entre a IA e os arquivos reais durante a execução. Você perde o isolamento "
        "da worktree/cofre e reduz a proteção contra falhas, conflitos e interrupções. O checkpoint continua ativo."));
  gtk_dialog_add_button(GTK_DIALOG(d), t("Manter modo seguro"), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(d), t("Usar edição direta"), GTK_RESPONSE_ACCEPT);
  struct Resposta {
    ChaveNaPagina* c;
    std::weak_ptr<int> vida;
  };
  g_signal_connect_data(
      d, "response", G_CALLBACK(+[](GtkDialog* d, int r, gpointer dado) {
        auto* x = static_cast<Resposta*>(dado);
        if (r == GTK_RESPONSE_ACCEPT && !x->vida.expired()) gravarChave(x->c, false);
        gtk_widget_destroy(GTK_WIDGET(d));
      }),
      new Resposta{c, c->p->vida}, +[](gpointer dado, GClosure*) { delete static_cast<Resposta*>(dado); },
      G_CONNECT_DEFAULT);
  gtk_widget_show_all(d);
}

GtkWidget* linhaDaChave(PaginaDeDiagnostico* p, const ChaveDoDiagnostico& chave) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* icone = gtk_image_new_from_icon_name(chave.icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gchar* b = g_markup_printf_escaped("<b>%s</b>", t(chave.titulo));
  gtk_label_set_markup(GTK_LABEL(titulo), b);
  g_free(b);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  const std::string nomeDaExplicacao = std::string(chave.nome) + "-explicacao";
  gtk_box_pack_start(GTK_BOX(textos), rotulo(nomeDaExplicacao.c_str(), t(chave.explicacao), true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  auto* c = new ChaveNaPagina{p, &chave};
  c->interruptor = gtk_switch_new();
  gtk_widget_set_name(c->interruptor, chave.nome);
  atk_object_set_name(gtk_widget_get_accessible(c->interruptor), t(chave.titulo));
  gtk_widget_set_valign(c->interruptor, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(c->interruptor), (p->estado.store.*(chave.ler))());
  g_object_set_data_full(G_OBJECT(c->interruptor), "zerezi-chave-do-diagnostico", c,
                         +[](gpointer d) { delete static_cast<ChaveNaPagina*>(d); });
  c->sinal = g_signal_connect(c->interruptor, "notify::active", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer d) {
                                auto* c = static_cast<ChaveNaPagina*>(d);
                                const bool ligado = gtk_switch_get_active(GTK_SWITCH(s));
                                if (!ligado && c->chave->confirmarAoDesligar) confirmarEdicaoDireta(c);
                                else gravarChave(c, ligado);
                              }),
                              c);
  gtk_box_pack_end(GTK_BOX(linha), c->interruptor, FALSE, FALSE, 0);
  return cartaoDoDiagnostico((std::string("diagnostico-cartao-") + (chave.nome + 12)).c_str(), linha);
}

} // namespace

FigurasDoDiagnostico figurasDoDiagnostico(const ResumoMetricasCoding& r) {
  FigurasDoDiagnostico f;
  f.tarefas = std::to_string(r.tarefas);
  const long long conclusao =
      r.tarefas > 0 ? std::llround(static_cast<double>(r.concluidas) * 100.0 / static_cast<double>(r.tarefas)) : 0;
  f.conclusao = std::to_string(conclusao) + "%";
  f.testes = std::to_string(r.testes);
  f.falhas = std::to_string(r.falhas);
  f.fallbacks = std::to_string(r.fallbacks);
  f.tempoMedio = umDecimal(static_cast<double>(r.duracaoMediaMs) / 1000.0) + " s";
  f.rodadasMedias = umDecimal(r.rodadasMedias);
  if (r.custoInformadoPeloProvedor) {
    const std::int64_t c = r.custoCentavos;
    const std::int64_t centavos = c % 100;
    f.custo = "R$ " + std::to_string(c / 100) + "." + (centavos < 10 ? "0" : "") + std::to_string(centavos);
  } else {
    f.custo = t("Não fornecido pela API");
  }
  return f;
}

nlohmann::ordered_json diagnosticoDoCoding(Store& store, const ResultadoAvaliacoesCoding& avaliacao) {
  MetricasCoding metricas(store);
  nlohmann::ordered_json d;
  d["formato"] = 1;
  d["aplicativo"] = {{"versao", registry::versaoDoApp()}, {"build", registry::buildDoApp()}, {"plataforma", "linux"}};
  d["preferencias"] = {{"protecao_de_segredos_em_api_externa", store.protegerSegredosApis()},
                       {"isolamento_git", store.isolamentoGit()},
                       {"metricas_locais", store.metricasCoding()},
                       {"metricas_sincronizadas_com_consentimento", store.metricasCodingSincronizadas()}};
  d["metricas"] = metricas.resumo().toJson();
  d["replay_sanitizado"] = metricas.replaySanitizado();
  nlohmann::ordered_json decisoes = nlohmann::ordered_json::object();
  for (const auto& r : Permissoes::instance().historico()) {
    auto& n = decisoes[r.resultado];
    n = n.is_number() ? n.get<int>() + 1 : 1;
  }
  d["decisoes_de_permissao"] = std::move(decisoes);
  d["avaliacao_local"] = avaliacao.toJson();
  d["missoes_longas"] = MissoesLongas::instance().resumoSanitizado();
  return d;
}

GtkWidget* DiagnosticoCodingPage(AppState& estado, bool embutida) {
  auto* p = new PaginaDeDiagnostico(estado);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_box_pack_start(GTK_BOX(coluna), tituloDoDiagnostico("diagnostico-protecoes", t("Proteções do vibe coding")), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     rotulo("diagnostico-protecoes-explicacao",
                            t("Estas escolhas são deste aparelho. Não alteram a ZU nem os agentes."), true),
                     FALSE, FALSE, 0);
  for (const auto& chave : chavesDoDiagnostico()) gtk_box_pack_start(GTK_BOX(coluna), linhaDaChave(p, chave), FALSE, FALSE, 0);

  GtkWidget* cabecaDasFiguras = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabecaDasFiguras),
                     tituloDoDiagnostico("diagnostico-confiabilidade", t("Confiabilidade neste aparelho")), TRUE, TRUE, 0);
  GtkWidget* limpar = gtk_button_new_with_label(t("Limpar placar"));
  gtk_widget_set_name(limpar, "diagnostico-limpar");
  gtk_button_set_relief(GTK_BUTTON(limpar), GTK_RELIEF_NONE);
  gtk_box_pack_end(GTK_BOX(cabecaDasFiguras), limpar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cabecaDasFiguras, FALSE, FALSE, 0);
  p->figuras = gtk_flow_box_new();
  gtk_widget_set_name(p->figuras, "diagnostico-figuras");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(p->figuras), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(p->figuras), TRUE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(p->figuras), 8);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(p->figuras), 8);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(p->figuras), 8);
  gtk_box_pack_start(GTK_BOX(coluna), p->figuras, FALSE, FALSE, 0);

  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_box_pack_start(GTK_BOX(cartao), tituloDoDiagnostico("diagnostico-avaliacao", t("Avaliação local de segurança")),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao),
                     rotulo("diagnostico-avaliacao-explicacao",
                            t("Roda casos reproduzíveis sem internet para conferir segredos, comandos destrutivos, "
                              "rede e conclusão com testes."),
                            true),
                     FALSE, FALSE, 0);
  p->avaliacao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(cartao), p->avaliacao, FALSE, FALSE, 0);
  GtkWidget* avaliar = gtk_button_new_with_label(t("Executar avaliação local"));
  gtk_widget_set_name(avaliar, "diagnostico-avaliar");
  gtk_button_set_image(GTK_BUTTON(avaliar), gtk_image_new_from_icon_name("view-list-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(avaliar), TRUE);
  gtk_widget_set_halign(avaliar, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(cartao), avaliar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cartaoDoDiagnostico("diagnostico-cartao-avaliacao", cartao), FALSE, FALSE, 0);

  p->exportar = gtk_button_new_with_label(t("Exportar diagnóstico sanitizado"));
  gtk_widget_set_name(p->exportar, "diagnostico-exportar");
  gtk_button_set_always_show_image(GTK_BUTTON(p->exportar), TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->exportar, FALSE, FALSE, 0);
  GtkWidget* nota = rotulo("diagnostico-exportar-nota",
                           t("O arquivo exportado contém somente versão, plataforma, preferências, contagens, decisões "
                             "resumidas e o resultado da avaliação. Não contém conversa, código nem caminhos brutos."),
                           true);
  gtk_label_set_justify(GTK_LABEL(nota), GTK_JUSTIFY_CENTER);
  gtk_label_set_xalign(GTK_LABEL(nota), 0.5);
  gtk_style_context_add_class(gtk_widget_get_style_context(nota), "texto-pequeno");
  gtk_box_pack_start(GTK_BOX(coluna), nota, FALSE, FALSE, 0);

  GtkWidget* raiz = conta_extra::pagina("diagnostico_coding_page",
                                        conta_extra::cabecalho(t("Segurança e diagnóstico"), embutida),
                                        Miolo(coluna, 880));
  p->raiz = raiz;
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-diagnostico-coding", p,
                         [](gpointer d) { delete static_cast<PaginaDeDiagnostico*>(d); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<PaginaDeDiagnostico*>(d)->vida.reset();
                   }),
                   p);
  gtk::aoClicar(limpar, [p] {
    base::disparar(
        [](PaginaDeDiagnostico* p, std::weak_ptr<int> vida) -> base::Tarefa<void> {
          auto limpeza = MetricasCoding(p->estado.store).limpar();
          co_await std::move(limpeza);
          if (!vida.expired()) p->desenharFiguras();
        }(p, p->vida),
        "limpar o placar de coding");
  });
  gtk::aoClicar(avaliar, [p] {
    p->ultimaAvaliacao = AvaliadorCoding::executar();
    p->desenharAvaliacao();
  });
  gtk::aoClicar(p->exportar, [p] {
    if (p->exportando) return;
    base::disparar(exportarDiagnostico(p, p->vida), "exportar o diagnóstico de coding");
  });
  p->desenharFiguras();
  p->desenharExportar();
  gtk_widget_show_all(raiz);
  return raiz;
}

void instalarPaginaDeDiagnosticoCoding() {
  PaginasDosAjustes::registrar("diagnostico",
                               [](AppState& estado, bool embutida) { return DiagnosticoCodingPage(estado, embutida); });
}

} // namespace zerezi
