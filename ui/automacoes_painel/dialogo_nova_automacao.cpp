// The dialog in which a person writes or changes one automation. It never
// touches the store: it answers a request, and the panel hands it on.
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/automacoes_painel/automacoes_painel_privado.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi::automacoes_painel {

namespace {

constexpr const char* kPrefixoDoPerfil = "perfil:";
constexpr std::int64_t kUmaHoraMs = 3600 * 1000;
constexpr int kDiasAFrente = 3650;
// The main button's answer; any other closes without a request.
constexpr int kRespostaSalvar = 1;

constexpr FrequenciaAutomacao kFrequencias[] = {FrequenciaAutomacao::umaVez, FrequenciaAutomacao::aCadaHora,
                                                FrequenciaAutomacao::diariamente, FrequenciaAutomacao::semanalmente};

struct EstadoDoDialogo {
  GtkWidget* dialogo = nullptr; // null once it closed
  GtkWidget* titulo = nullptr;
  GtkWidget* instrucao = nullptr;
  GtkWidget* quandoRotulo = nullptr;
  FrequenciaAutomacao frequencia = FrequenciaAutomacao::umaVez;
  std::int64_t quando = 0;
  std::string perfil;
  std::string motor;
};

GDateTime* localDe(std::int64_t ms) {
  // Floor division: a time before the epoch still lands on its own second.
  std::int64_t s = ms / 1000;
  if (ms % 1000 < 0) --s;
  return g_date_time_new_from_unix_local(s);
}

struct Dia {
  int ano, mes, dia; // mes 1..12
  auto operator<=>(const Dia&) const = default;
};

Dia diaDe(std::int64_t ms) {
  GDateTime* d = localDe(ms);
  Dia r{g_date_time_get_year(d), g_date_time_get_month(d), g_date_time_get_day_of_month(d)};
  g_date_time_unref(d);
  return r;
}

GtkWidget* rotuloDoCampo(const char* texto, GtkWidget* controle) {
  GtkWidget* l = gtk_label_new(t(texto));
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  estiloLocal(l, "font-weight: 600;");
  if (controle) {
    gtk_label_set_mnemonic_widget(GTK_LABEL(l), controle);
    atk_object_set_name(gtk_widget_get_accessible(controle), t(texto));
  }
  return l;
}

GtkWidget* novoDialogo(GtkWidget* origem, const char* nome, const std::string& titulo) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome);
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (GTK_IS_WINDOW(topo)) {
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  }
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  return d;
}

void mostrarQuando(EstadoDoDialogo& e) {
  if (e.quandoRotulo) gtk::definirTexto(e.quandoRotulo, dataCurta(e.quando));
}

// A day from today to ten years ahead, starting on `quando`'s; none when
// dismissed.
base::Tarefa<std::optional<Dia>> escolherDia(GtkWidget* origem, std::int64_t quando) {
  const std::int64_t agora = Automacoes::instance().agoraMs();
  const Dia primeiro = diaDe(agora);
  const Dia ultimo = diaDe(agora + std::int64_t(kDiasAFrente) * 86400 * 1000);
  const Dia inicio = std::clamp(diaDe(quando), primeiro, ultimo);
  GtkWidget* d = novoDialogo(origem, "automacao-dialogo-data", t("Primeira execução"));
  GtkWidget* calendario = gtk_calendar_new();
  gtk_widget_set_name(calendario, "automacao-calendario");
  atk_object_set_name(gtk_widget_get_accessible(calendario), t("Primeira execução"));
  gtk::mostrarDiaNoCalendario(calendario, inicio.ano, inicio.mes, inicio.dia);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), calendario, TRUE, TRUE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "dialogo-botao-cancelar");
  GtkWidget* escolher = gtk_dialog_add_button(GTK_DIALOG(d), t("Escolher"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(escolher, "dialogo-botao-escolher");
  gtk_style_context_add_class(gtk_widget_get_style_context(escolher), "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);

  // A calendar cannot bound its days: a day out of range cannot be chosen.
  struct Escolha {
    Dia primeiro, ultimo, dia;
    GtkWidget* escolher;
  };
  auto escolha = std::make_shared<Escolha>(Escolha{primeiro, ultimo, inicio, escolher});
  auto aoEscolher = +[](GtkCalendar* c, gpointer p) {
    auto& e = **static_cast<std::shared_ptr<Escolha>*>(p);
    guint a = 0, m = 0, dd = 0;
    gtk_calendar_get_date(c, &a, &m, &dd);
    e.dia = Dia{int(a), int(m) + 1, int(dd)};
    gtk_widget_set_sensitive(e.escolher, e.dia >= e.primeiro && e.dia <= e.ultimo);
  };
  g_signal_connect_data(
      calendario, "day-selected", G_CALLBACK(aoEscolher), new std::shared_ptr<Escolha>(escolha),
      [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<Escolha>*>(p); }, GConnectFlags{});
  g_signal_connect(calendario, "day-selected-double-click", G_CALLBACK(+[](GtkCalendar*, gpointer dialogo) {
                     gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_ACCEPT);
                   }),
                   d);
  gtk_widget_show_all(d);
  gtk::RespostaDoDialogo espera(d);
  const int resposta = co_await espera;
  const Dia dia = escolha->dia;
  if (resposta != GTK_RESPONSE_ACCEPT || dia < primeiro || dia > ultimo) co_return std::nullopt;
  co_return dia;
}

// Hour and minute, starting at `quando`'s; none when dismissed.
base::Tarefa<std::optional<std::pair<int, int>>> escolherHora(GtkWidget* origem, std::int64_t quando) {
  GDateTime* local = localDe(quando);
  const int hora0 = g_date_time_get_hour(local), minuto0 = g_date_time_get_minute(local);
  g_date_time_unref(local);
  GtkWidget* d = novoDialogo(origem, "automacao-dialogo-hora", t("Primeira execução"));
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(linha, GTK_ALIGN_CENTER);
  auto girador = [](const char* nome, const char* rotulo, int maximo, int valor) {
    GtkWidget* s = gtk_spin_button_new_with_range(0, maximo, 1);
    gtk_widget_set_name(s, nome);
    gtk_spin_button_set_wrap(GTK_SPIN_BUTTON(s), TRUE);
    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(s), TRUE);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(s), valor);
    gtk_entry_set_width_chars(GTK_ENTRY(s), 2);
    gtk_entry_set_activates_default(GTK_ENTRY(s), TRUE);
    atk_object_set_name(gtk_widget_get_accessible(s), t(rotulo));
    gtk_widget_set_tooltip_text(s, t(rotulo));
    return s;
  };
  GtkWidget* hora = girador("automacao-hora", "Hora", 23, hora0);
  GtkWidget* minuto = girador("automacao-minuto", "Minuto", 59, minuto0);
  gtk_box_pack_start(GTK_BOX(linha), hora, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), gtk_label_new(":"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), minuto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), linha, TRUE, TRUE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "dialogo-botao-cancelar");
  GtkWidget* escolher = gtk_dialog_add_button(GTK_DIALOG(d), t("Escolher"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(escolher, "dialogo-botao-escolher");
  gtk_style_context_add_class(gtk_widget_get_style_context(escolher), "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  // A value typed and not yet confirmed counts; read before the dialog goes.
  auto lida = std::make_shared<std::pair<int, int>>(hora0, minuto0);
  struct Campos {
    std::shared_ptr<std::pair<int, int>> lida;
    GtkWidget *hora, *minuto;
  };
  auto aoResponder = +[](GtkDialog*, int, gpointer p) {
    auto* c = static_cast<Campos*>(p);
    gtk_spin_button_update(GTK_SPIN_BUTTON(c->hora));
    gtk_spin_button_update(GTK_SPIN_BUTTON(c->minuto));
    *c->lida = {gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(c->hora)),
                gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(c->minuto))};
  };
  g_signal_connect_data(
      d, "response", G_CALLBACK(aoResponder), new Campos{lida, hora, minuto},
      [](gpointer p, GClosure*) { delete static_cast<Campos*>(p); }, GConnectFlags{});
  gtk_widget_show_all(d);
  gtk::RespostaDoDialogo espera(d);
  const int resposta = co_await espera;
  if (resposta != GTK_RESPONSE_ACCEPT) co_return std::nullopt;
  co_return *lida;
}

// A day, then an hour; cancelling either leaves the time as it was.
base::Tarefa<void> escolherData(std::shared_ptr<EstadoDoDialogo> e) {
  if (!e->dialogo) co_return;
  auto dia = co_await escolherDia(e->dialogo, e->quando);
  if (!dia || !e->dialogo) co_return;
  auto hora = co_await escolherHora(e->dialogo, e->quando);
  if (!hora || !e->dialogo) co_return;
  GDateTime* escolhido = g_date_time_new_local(dia->ano, dia->mes, dia->dia, hora->first, hora->second, 0);
  if (!escolhido) co_return;
  e->quando = g_date_time_to_unix(escolhido) * 1000;
  g_date_time_unref(escolhido);
  mostrarQuando(*e);
}

GtkWidget* campoDaInstrucao(const std::string& texto, GtkWidget** vista) {
  GtkWidget* rolagem = conta_extra::campoDeVariasLinhas("automacao-instrucao-campo", texto, 4, 7, vista);
  // A text view has no hint of its own: a muted label over it while empty.
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), rolagem);
  const char* hint = t("Descreva o resultado esperado e quando o Zerezi deve avisar.");
  GtkWidget* dica = gtk_label_new(hint);
  gtk_widget_set_name(dica, "automacao-instrucao-dica");
  gtk_style_context_add_class(gtk_widget_get_style_context(dica), "dim-label");
  gtk_widget_set_halign(dica, GTK_ALIGN_START);
  gtk_widget_set_valign(dica, GTK_ALIGN_START);
  gtk_widget_set_margin_start(dica, 6);
  gtk_widget_set_margin_top(dica, 2);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), dica);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), dica, TRUE);
  gtk_widget_set_no_show_all(dica, TRUE);
  gtk_widget_set_visible(dica, texto.empty());
  atk_object_set_description(gtk_widget_get_accessible(*vista), hint);
  g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(*vista)), "changed",
                   G_CALLBACK(+[](GtkTextBuffer* b, gpointer d) {
                     gtk_widget_set_visible(GTK_WIDGET(d), gtk_text_buffer_get_char_count(b) == 0);
                   }),
                   dica);
  return sobre;
}

GtkWidget* escolhaDoMotor(AppState& estado, const std::shared_ptr<EstadoDoDialogo>& e) {
  GtkWidget* combo = gtk_combo_box_text_new();
  gtk_widget_set_name(combo, "automacao-motor");
  std::set<std::string> valores;
  for (const auto& o : opcoesDoMotor(provedoresEMotores(estado).providers, PerfisAgente::instance().todos())) {
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), o.valor.c_str(), o.rotulo.c_str());
    valores.insert(o.valor);
  }
  const std::string atual = !e->perfil.empty() ? kPrefixoDoPerfil + e->perfil : e->motor;
  // An engine or profile that is gone shows as the conversation's; the state
  // keeps it until the person chooses.
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), valores.contains(atual) ? atual.c_str() : "");
  struct Elo {
    std::weak_ptr<EstadoDoDialogo> e;
  };
  g_signal_connect_data(
      combo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
        auto e = static_cast<Elo*>(d)->e.lock();
        const char* id = gtk_combo_box_get_active_id(c);
        if (!e || !id) return;
        const std::string valor = id;
        if (valor.starts_with(kPrefixoDoPerfil)) {
          e->perfil = valor.substr(std::string_view(kPrefixoDoPerfil).size());
          e->motor.clear();
        } else {
          e->motor = valor;
          e->perfil.clear();
        }
      }),
      new Elo{e}, [](gpointer d, GClosure*) { delete static_cast<Elo*>(d); }, GConnectFlags{});
  return combo;
}

GtkWidget* chipsDaFrequencia(const std::shared_ptr<EstadoDoDialogo>& e) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(linha, "automacao-frequencias");
  GtkWidget* primeiro = nullptr;
  for (FrequenciaAutomacao f : kFrequencias) {
    GtkWidget* chip =
        primeiro ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(primeiro), t(rotuloDaFrequencia(f)))
                 : gtk_radio_button_new_with_label(nullptr, t(rotuloDaFrequencia(f)));
    if (!primeiro) primeiro = chip;
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(chip), FALSE);
    gtk_widget_set_name(chip, ("automacao-frequencia-" + nomeDaFrequencia(f)).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), f == e->frequencia);
    struct Elo {
      std::weak_ptr<EstadoDoDialogo> e;
      FrequenciaAutomacao f;
    };
    g_signal_connect_data(
        chip, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
          auto* elo = static_cast<Elo*>(d);
          auto e = elo->e.lock();
          if (e && gtk_toggle_button_get_active(b)) e->frequencia = elo->f;
        }),
        new Elo{e, f}, [](gpointer d, GClosure*) { delete static_cast<Elo*>(d); }, GConnectFlags{});
    gtk_box_pack_start(GTK_BOX(linha), chip, FALSE, FALSE, 0);
  }
  return linha;
}

} // namespace

std::vector<OpcaoDoMotor> opcoesDoMotor(const std::vector<ProviderProfile>& provedores,
                                        const std::vector<PerfilAgente>& perfis) {
  std::vector<OpcaoDoMotor> r{{t("Como esta conversa"), ""}};
  for (const auto& p : provedores) {
    std::vector<std::string> modelos;
    if (!p.model.empty()) modelos.push_back(p.model);
    for (auto& m : p.modelosParaMostrar())
      if (std::find(modelos.begin(), modelos.end(), m) == modelos.end()) modelos.push_back(std::move(m));
    for (const auto& m : modelos) r.push_back({m, p.id() + "|" + m});
  }
  for (const auto& p : perfis) r.push_back({std::string(t("Perfil")) + ": " + p.nome, kPrefixoDoPerfil + p.id});
  return r;
}

std::pair<std::string, std::string> dividirMotor(const std::string& motor) {
  const auto barra = motor.find('|');
  if (barra == std::string::npos) return {};
  return {motor.substr(0, barra), motor.substr(barra + 1)};
}

base::Tarefa<std::optional<NovaAutomacaoPedido>> DialogoNovaAutomacao(GtkWidget* origem, AppState& estado,
                                                                      const ModeloAutomacao* modelo,
                                                                      std::string instrucaoInicial,
                                                                      std::optional<Automacao> automacao) {
  const bool editando = automacao.has_value();
  auto e = std::make_shared<EstadoDoDialogo>();
  std::string titulo, instrucao;
  const std::string inicial = base::aparar(instrucaoInicial);
  if (automacao) {
    titulo = automacao->titulo;
    instrucao = automacao->instrucao;
    e->frequencia = automacao->frequencia;
    e->quando = automacao->proximaExecucao;
    e->perfil = automacao->perfil;
    if (!automacao->modelo.empty()) e->motor = automacao->provedorId + "|" + automacao->modelo;
  } else {
    if (modelo) titulo = modelo->titulo;
    instrucao = !inicial.empty() ? inicial : modelo ? modelo->instrucao : "";
    if (modelo) e->frequencia = modelo->frequencia;
    e->quando = Automacoes::instance().agoraMs() + kUmaHoraMs;
  }

  const char* cabecalho = editando ? "Editar automação" : "Nova automação";
  GtkWidget* d = novoDialogo(origem, "dialogo-nova-automacao", t(cabecalho));
  e->dialogo = d;
  gtk_window_set_default_size(GTK_WINDOW(d), 520, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo),
                     gtk_image_new_from_icon_name(editando ? "x-office-calendar-symbolic" : "appointment-new-symbolic",
                                                  GTK_ICON_SIZE_LARGE_TOOLBAR),
                     FALSE, FALSE, 0);
  GtkWidget* tituloDoDialogo = gtk_label_new(t(cabecalho));
  gtk_widget_set_name(tituloDoDialogo, "automacao-dialogo-titulo");
  gtk_label_set_xalign(GTK_LABEL(tituloDoDialogo), 0);
  estiloLocal(tituloDoDialogo, "font-weight: bold; font-size: large;");
  gtk_box_pack_start(GTK_BOX(topo), tituloDoDialogo, TRUE, TRUE, 0);
  GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "automacao-dialogo-fechar", t("Fechar"));
  gtk_button_set_relief(GTK_BUTTON(fechar), GTK_RELIEF_NONE);
  gtk::aoClicar(fechar, [d] { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CLOSE); });
  gtk_box_pack_end(GTK_BOX(topo), fechar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), topo, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(area),
                     conta_extra::rotulo("automacao-dialogo-contexto",
                                         t("A automação usa o contexto, o projeto, as "
                                           "conexões e as permissões desta conversa."),
                                         true),
                     FALSE, FALSE, 0);

  e->titulo = gtk_entry_new();
  gtk_widget_set_name(e->titulo, "automacao-nome");
  gtk_entry_set_text(GTK_ENTRY(e->titulo), titulo.c_str());
  gtk_box_pack_start(GTK_BOX(area), rotuloDoCampo("Nome", e->titulo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), e->titulo, FALSE, FALSE, 0);

  GtkWidget* campo = campoDaInstrucao(instrucao, &e->instrucao);
  gtk_box_pack_start(GTK_BOX(area), rotuloDoCampo("O que o agente deve fazer", e->instrucao), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), campo, FALSE, FALSE, 0);

  GtkWidget* motor = escolhaDoMotor(estado, e);
  gtk_box_pack_start(GTK_BOX(area), rotuloDoCampo("Motor", motor), FALSE, FALSE, 0);
  GtkWidget* ajuda = conta_extra::rotulo("automacao-motor-ajuda",
                                         t("Escolha o modelo que executa, ou um perfil de "
                                           "agente com instruções e ferramentas próprias."),
                                         true);
  gtk_label_set_lines(GTK_LABEL(ajuda), 2);
  gtk_label_set_ellipsize(GTK_LABEL(ajuda), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(area), ajuda, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), motor, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(area), rotuloDoCampo("Repetição", nullptr), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), chipsDaFrequencia(e), FALSE, FALSE, 0);

  GtkWidget* linhaQuando = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linhaQuando), rotuloDoCampo("Primeira execução", nullptr), FALSE, FALSE, 0);
  e->quandoRotulo = gtk_label_new("");
  gtk_widget_set_name(e->quandoRotulo, "automacao-quando");
  gtk_box_pack_start(GTK_BOX(linhaQuando), e->quandoRotulo, FALSE, FALSE, 0);
  mostrarQuando(*e);
  GtkWidget* alterar = gtk_button_new_with_label(t("Alterar"));
  gtk_widget_set_name(alterar, "automacao-alterar-quando");
  gtk::aoClicar(alterar, [w = std::weak_ptr<EstadoDoDialogo>(e)] {
    if (auto e = w.lock()) base::disparar(escolherData(e), "escolher a hora da automação");
  });
  gtk_box_pack_end(GTK_BOX(linhaQuando), alterar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), linhaQuando, FALSE, FALSE, 0);

  GtkWidget* rodape = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(rodape, "automacao-dialogo-rodape");
  gtk_box_pack_start(GTK_BOX(rodape), gtk_image_new_from_icon_name("insert-link-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* vinculada = gtk_label_new(t("Vinculada à conversa atual"));
  gtk_style_context_add_class(gtk_widget_get_style_context(vinculada), "dim-label");
  gtk_box_pack_start(GTK_BOX(rodape), vinculada, FALSE, FALSE, 0);
  GtkWidget* selo = gtk_label_new(t("Neste computador"));
  gtk_widget_set_name(selo, "automacao-neste-computador");
  estiloLocal(selo, estiloDePilula(kCorPrimaria));
  gtk_box_pack_end(GTK_BOX(rodape), selo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), rodape, FALSE, FALSE, 0);

  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "dialogo-botao-cancelar");
  GtkWidget* salvar = gtk_dialog_add_button(GTK_DIALOG(d), t(editando ? "Salvar" : "Agendar"), kRespostaSalvar);
  gtk_widget_set_name(salvar, "automacao-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(salvar), "suggested-action");
  // A blank instruction keeps the dialog open: the answer goes no further.
  // The fields are read here, before the dialog goes.
  struct Resposta {
    std::shared_ptr<EstadoDoDialogo> e;
    std::optional<NovaAutomacaoPedido> pedido;
  };
  auto fim = std::make_shared<Resposta>(Resposta{e, std::nullopt});
  auto aoResponder = +[](GtkDialog* dialogo, int resposta, gpointer p) {
    auto& r = **static_cast<std::shared_ptr<Resposta>*>(p);
    if (resposta != kRespostaSalvar) return;
    EstadoDoDialogo& e = *r.e;
    const std::string instrucao = gtk::textoDoCampo(e.instrucao);
    if (base::aparar(instrucao).empty()) {
      g_signal_stop_emission_by_name(dialogo, "response");
      return;
    }
    NovaAutomacaoPedido pedido{.titulo = gtk::textoDoCampo(e.titulo),
                               .instrucao = instrucao,
                               .frequencia = e.frequencia,
                               .proximaExecucao = e.quando,
                               .perfil = e.perfil};
    std::tie(pedido.provedorId, pedido.modelo) = dividirMotor(e.motor);
    r.pedido = std::move(pedido);
  };
  g_signal_connect_data(
      d, "response", G_CALLBACK(aoResponder), new std::shared_ptr<Resposta>(fim),
      [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<Resposta>*>(p); }, GConnectFlags{});
  g_signal_connect(d, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                     auto* e = static_cast<EstadoDoDialogo*>(p);
                     e->dialogo = e->titulo = e->instrucao = e->quandoRotulo = nullptr;
                   }),
                   e.get());
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(instrucao.empty() ? e->instrucao : e->titulo);

  gtk::RespostaDoDialogo espera(d);
  const int resposta = co_await espera;
  if (resposta != kRespostaSalvar) co_return std::nullopt;
  co_return fim->pedido;
}

} // namespace zerezi::automacoes_painel
