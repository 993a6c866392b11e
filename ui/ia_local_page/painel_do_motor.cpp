// The overview and the engine tab of the local-AI page, and the page's
// actions on the engine: its test, handing it to the conversation and a new
// analysis of the computer.
#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <optional>
#include <type_traits>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/catalogo.hpp"
#include "ia_local/curva_de_amostras.hpp"
#include "ia_local/estado_visivel.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/veredito.hpp"
#include "ia_local/vitrine.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/cartao_usar_no_celular.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/logo_do_modelo.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

// Defined beside the downloads card.
std::string assinaturaDosDownloads(IaLocal& ia);
// Defined beside the suggestion card.
std::string assinaturaDaSugestao(EstadoDaPaginaIaLocal& p);
// Defined beside the context selector.
std::string assinaturaDoSeletorDeContexto(EstadoDaPaginaIaLocal& p);

namespace painel_do_motor_local {

// Fields apart by a separator no name holds.
void juntar(std::string&) {}
template <typename T, typename... R> void juntar(std::string& a, const T& v, const R&... resto) {
  a += '\x1f';
  if constexpr (std::is_same_v<T, bool>)
    a += v ? '1' : '0';
  else if constexpr (std::is_arithmetic_v<T>)
    a += std::to_string(v);
  else if constexpr (std::is_same_v<T, std::optional<double>> || std::is_same_v<T, std::optional<std::int64_t>>)
    a += v ? std::to_string(*v) : std::string("-");
  else
    a += v;
  juntar(a, resto...);
}

// Fixed styles are parsed once and shared: a repaint every 250 ms builds
// these views again, and a sheet per widget would be parsed every time.
void estiloFixo(GtkWidget* w, const std::string& css) {
  static std::map<std::string, GtkCssProvider*> folhas;
  GtkCssProvider*& p = folhas[css];
  if (!p) {
    p = gtk_css_provider_new();
    gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
  }
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

constexpr double kAlturaDoGrafico = 34;

// One decimal whatever the locale's separator.
std::string umaDecimal(double v) {
  const long long dez = std::llround(v * 10);
  const long long a = dez < 0 ? -dez : dez;
  return std::string(dez < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

GtkWidget* rotulo(const char* nome, const std::string& texto, const char* css = nullptr) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  if (css) estiloFixo(r, css);
  return r;
}

GtkWidget* miudo(const char* nome, const std::string& texto) {
  return rotulo(nome, texto, "label { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }");
}

GtkWidget* botao(const char* nome, const std::string& texto, const char* icone = nullptr) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  atk_object_set_name(gtk_widget_get_accessible(b), texto.c_str());
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  return b;
}

GtkWidget* botaoDeTexto(const char* nome, const std::string& texto) {
  GtkWidget* b = botao(nome, texto);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  return b;
}

GtkWidget* linhaDe(std::vector<GtkWidget*> filhos, int espaco = 8) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, espaco);
  for (GtkWidget* f : filhos)
    if (f) gtk_box_pack_start(GTK_BOX(l), f, FALSE, FALSE, 0);
  return l;
}

// Chips and buttons wrap; the flow box's cells take no focus, what they hold does.
GtkWidget* pastilhas(std::vector<GtkWidget*> filhos) {
  GtkWidget* f = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(f), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(f), 6);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(f), 6);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(f), 12);
  gtk_widget_set_can_focus(f, FALSE);
  for (GtkWidget* c : filhos) {
    if (!c) continue;
    gtk_container_add(GTK_CONTAINER(f), c);
    // Each chip as wide as its text: a cell stretched to the line would spread them.
    gtk_widget_set_halign(gtk_widget_get_parent(c), GTK_ALIGN_START);
    gtk_widget_set_can_focus(gtk_widget_get_parent(c), FALSE);
  }
  return f;
}

GtkWidget* barraIndeterminada(const char* nome) {
  GtkWidget* b = gtk_progress_bar_new();
  gtk_widget_set_name(b, nome);
  gtk_progress_bar_pulse(GTK_PROGRESS_BAR(b));
  // Pulses while on screen; the timer goes with the bar.
  const guint id = g_timeout_add(120, +[](gpointer d) -> gboolean {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(d));
    return G_SOURCE_CONTINUE;
  }, b);
  g_signal_connect(b, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { g_source_remove(GPOINTER_TO_UINT(d)); }),
                   GUINT_TO_POINTER(id));
  return b;
}

std::string textoDaPlaca(const PerfilDoComputador& p) {
  if (p.gpus.empty()) return t("nenhuma placa encontrada (roda no processador)");
  std::string texto;
  for (const auto& g : p.gpus) {
    if (!texto.empty()) texto += "\n";
    if (!g.integrada && g.vram != 0)
      texto += g.nome + " · " + gb(g.vram) + " GB";
    else
      texto += g.nome + " (" + t("integrada") + ")";
  }
  return texto;
}

GtkWidget* barraDeMemoria(const char* nome, const std::string& rotuloDaMemoria, std::int64_t total,
                          std::optional<std::int64_t> livre) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  if (!livre || total < 1) {
    gtk_box_pack_start(GTK_BOX(caixa), rotulo(nome, preencher(t("{nome}: uso não medido"), {{"nome", rotuloDaMemoria}})),
                       FALSE, FALSE, 0);
    return caixa;
  }
  gtk_box_pack_start(GTK_BOX(caixa),
                     rotulo(nome, preencher(t("{nome}: {livre} / {total} GB livres"),
                                            {{"nome", rotuloDaMemoria}, {"livre", gb(*livre)}, {"total", gb(total)}})),
                     FALSE, FALSE, 0);
  const double uso = std::clamp(1.0 - static_cast<double>(*livre) / static_cast<double>(total), 0.0, 1.0);
  GtkWidget* barra = gtk_level_bar_new_for_interval(0, 1);
  gtk_widget_set_name(barra, (std::string(nome) + "-barra").c_str());
  gtk_level_bar_set_value(GTK_LEVEL_BAR(barra), uso);
  gtk_widget_set_size_request(barra, -1, 5);
  gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* miniGrafico(const char* nome, const std::string& titulo, const std::vector<double>& amostras,
                       CorDaCurva cor) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(caixa, nome);
  std::string texto = titulo;
  if (!amostras.empty()) texto += " · " + umaDecimal(amostras.back());
  gtk_box_pack_start(GTK_BOX(caixa), rotulo((std::string(nome) + "-titulo").c_str(), texto), FALSE, FALSE, 0);
  if (amostras.size() < 2) {
    gtk_box_pack_start(GTK_BOX(caixa), miudo((std::string(nome) + "-aguardando").c_str(), t("Aguardando mais medições…")),
                       FALSE, FALSE, 0);
    return caixa;
  }
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, (std::string(nome) + "-curva").c_str());
  gtk_widget_set_size_request(area, -1, static_cast<int>(kAlturaDoGrafico));
  auto curva = new CurvaLocal(std::make_shared<const std::vector<double>>(amostras), cor);
  g_object_set_data_full(G_OBJECT(area), "zerezi-curva", curva, [](gpointer d) { delete static_cast<CurvaLocal*>(d); });
  g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                     if (auto* c = static_cast<CurvaLocal*>(g_object_get_data(G_OBJECT(w), "zerezi-curva")))
                       c->pintar(cr, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
                     return FALSE;
                   }),
                   nullptr);
  gtk_box_pack_start(GTK_BOX(caixa), area, FALSE, FALSE, 0);
  return caixa;
}

std::string nomeDoModeloEmUso(IaLocal& ia) {
  if (const auto& pedido = ia.motor().pedido(); pedido && !pedido->apelido.empty()) return pedido->apelido;
  if (auto ativo = ia.modeloAtivo()) return ativo->apelido();
  return {};
}

// ---- the actions ----

base::Tarefa<void> testarAgora(std::weak_ptr<EstadoDaPaginaIaLocal> fraca, IaLocal& ia) {
  bool certo = false;
  try {
    const MotorLocal& motor = ia.motor();
    nlohmann::json corpo = {{"model", motor.pedido() ? motor.pedido()->apelido : std::string()},
                            {"messages", nlohmann::json::array({{{"role", "user"}, {"content", "Reply with a short greeting."}}})},
                            {"max_tokens", 32},
                            {"stream", false}};
    auto cliente = std::make_unique<transporte::ClienteHttp>();
    transporte::PedidoHttp pedido("POST", transporte::semBarrasNoFim(motor.baseUrl()) + "/chat/completions");
    pedido.cabecalho("authorization", "Bearer " + motor.chave());
    pedido.corpo(corpo.dump());
    auto envio = transporte::pedirTexto(*cliente, pedido, std::chrono::seconds(40));
    const auto resposta = co_await std::move(envio);
    certo = resposta.status == 200;
  } catch (...) {
    certo = false;
  }
  if (auto p = fraca.lock()) {
    p->aviso(certo ? t("Teste concluído. A velocidade vem do registro do motor.") : t("Não foi possível testar o motor agora."));
    p->atualizarPainel([&] { p->testando = false; });
  }
}

void testarMotor(EstadoDaPaginaIaLocal& p) {
  if (p.testando || p.ia.motor().estado() != EstadoDoMotor::ligado) return;
  p.testando = true;
  p.repintar();
  base::disparar(testarAgora(p.weak_from_this(), p.ia), "testar o motor local");
}

base::Tarefa<void> usarNoChatAgora(std::weak_ptr<EstadoDaPaginaIaLocal> fraca, AppState& app) {
  const auto& provedores = provedoresEMotores(app).providers;
  const auto local = std::find_if(provedores.begin(), provedores.end(),
                                  [](const ProviderProfile& x) { return x.id() == IaLocal::kProvedor; });
  if (local == provedores.end()) co_return;
  const std::string modelo = local->model;
  try {
    if (const auto& atual = nucleo(app).current) {
      const std::string conversa = atual->id();
      AjusteDaConversaAtual ajuste;
      ajuste.providerId = std::string(IaLocal::kProvedor);
      ajuste.model = modelo;
      auto passo = operacoesDaBiblioteca(app).updateCurrent(std::move(ajuste));
      co_await std::move(passo);
      motorDeTurnos(app).dispensarAvisoDoMotor(conversa);
    }
    auto ativo = provedoresEMotores(app).setActiveProvider(IaLocal::kProvedor);
    co_await std::move(ativo);
  } catch (const std::exception& e) {
    if (auto p = fraca.lock()) p->aviso(e.what());
    co_return;
  }
  if (auto p = fraca.lock()) p->aviso(t("Pronto: as próximas mensagens desta conversa vão para a IA local."));
}

base::Tarefa<void> reanalisarAgora(std::weak_ptr<EstadoDaPaginaIaLocal> fraca, IaLocal& ia) {
  bool falhou = false;
  try {
    auto passo = ia.analisar();
    co_await std::move(passo);
  } catch (...) {
    falhou = true;
  }
  if (auto p = fraca.lock())
    p->atualizarPainel([&] { p->erroDoPainel = falhou ? std::string(t("Não foi possível atualizar o hardware.")) : ""; });
}

base::Tarefa<void> conferirCatalogoAgora(std::weak_ptr<EstadoDaPaginaIaLocal> fraca, IaLocal& ia) {
  try {
    auto passo = ia.carregarCatalogo();
    co_await std::move(passo);
  } catch (...) {
    co_return;
  }
  if (auto p = fraca.lock()) p->irPara(AbaDaIaLocal::catalogo);
}

GtkWidget* irParaBotao(EstadoDaPaginaIaLocal& p, GtkWidget* b, AbaDaIaLocal aba) {
  std::weak_ptr<EstadoDaPaginaIaLocal> fraca = p.weak_from_this();
  gtk::aoClicar(b, [fraca, aba] {
    if (auto q = fraca.lock()) q->irPara(aba);
  });
  return b;
}

GtkWidget* botaoTestar(EstadoDaPaginaIaLocal& p) {
  GtkWidget* b = botao("ia-local-testar", p.testando ? t("Testando…") : t("Testar"), "media-seek-forward-symbolic");
  gtk_widget_set_sensitive(b, p.ia.motor().estado() == EstadoDoMotor::ligado && !p.testando);
  std::weak_ptr<EstadoDaPaginaIaLocal> fraca = p.weak_from_this();
  gtk::aoClicar(b, [fraca] {
    if (auto q = fraca.lock()) testarMotor(*q);
  });
  return b;
}

GtkWidget* botaoDoLog(EstadoDaPaginaIaLocal& p) {
  GtkWidget* b = botao("ia-local-ver-log", t("Registro do motor"), "text-x-generic-symbolic");
  std::weak_ptr<EstadoDaPaginaIaLocal> fraca = p.weak_from_this();
  gtk::aoClicar(b, [fraca] {
    if (auto q = fraca.lock()) abrirLogDoMotor(*q);
  });
  return b;
}

// ---- the overview's cards ----

GtkWidget* faixaDeErro(const std::string& texto) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(l, "ia-local-erro-do-painel");
  estiloFixo(l, "box { border-radius: 12px; padding: 10px 14px; background-color: alpha(@error_color, 0.10); "
               "border: 1px solid alpha(@error_color, 0.35); }");
  GtkWidget* img = gtk_image_new_from_icon_name("dialog-error-symbolic", GTK_ICON_SIZE_MENU);
  estiloFixo(img, "image { color: @error_color; }");
  gtk_box_pack_start(GTK_BOX(l), img, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l), rotulo("ia-local-erro-do-painel-texto", texto, "label { color: @error_color; }"), TRUE,
                     TRUE, 0);
  gtk_widget_show_all(l);
  return l;
}

GtkWidget* cartaoDoModeloAtivo(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  GtkWidget* trocar = irParaBotao(p, botaoDeTexto("ia-local-trocar", t("Trocar")), AbaDaIaLocal::modelos);
  std::vector<GtkWidget*> filhos;
  if (const auto ativo = ia.modeloAtivo()) {
    GtkWidget* logo = logoPeloNome(ativo->nome);
    GtkWidget* nome = rotulo("ia-local-modelo-ativo-nome", ativo->nome, "label { font-weight: 600; }");
    gtk_label_set_line_wrap(GTK_LABEL(nome), FALSE);
    gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
    GtkWidget* topo = linhaDe({logo, nome}, 10);
    gtk_widget_set_valign(nome, GTK_ALIGN_CENTER);
    filhos.push_back(topo);
    const auto quant = EspecificacaoDoModelo::quantizacaoDoNome(ativo->nome);
    std::optional<Veredito> v;
    if (ia.perfil()) v = ia.veredito(ia.especificacaoDe(*ativo), ia.config().contexto);
    filhos.push_back(pastilhas({PastilhaLocal("applications-science-symbolic", familiaPeloNome(ativo->nome)),
                                PastilhaLocal("drive-harddisk-symbolic", gb(ativo->tamanho) + " GB"),
                                PastilhaLocal("package-x-generic-symbolic", quant ? *quant : std::string(t("Não informada"))),
                                SeloCabimento(v)}));
  } else {
    filhos.push_back(Vazio("applications-science-symbolic", t("Nenhum modelo ainda. Escolha um no catálogo."), ""));
    filhos.push_back(linhaDe({irParaBotao(p, botaoDeTexto("ia-local-abrir-catalogo", t("Abrir o catálogo")),
                                          AbaDaIaLocal::catalogo)}));
  }
  return CartaoLocal({"avatar-default-symbolic", t("Modelo ativo"), std::nullopt, trocar, std::move(filhos),
                      "ia-local-modelo-ativo"});
}

GtkWidget* cartaoDoMotorNaVisao(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  const MotorLocal& motor = ia.motor();
  const EstadoVisivel e = estadoVisivel(ia);
  std::vector<GtkWidget*> filhos;
  // Off is the outline colour: too faint for text, so text takes the muted colour.
  const std::string cor = e == EstadoVisivel::desligado ? "alpha(@theme_fg_color, 0.65)" : corDoEstado(e);
  filhos.push_back(rotulo("ia-local-motor-estado", rotuloDoEstado(e), ("label { font-weight: bold; color: " + cor + "; }").c_str()));
  if (!motor.erro().empty()) {
    GtkWidget* erro = rotulo("ia-local-motor-erro", motor.erro(), "label { color: @error_color; }");
    gtk_label_set_selectable(GTK_LABEL(erro), TRUE);
    filhos.push_back(erro);
  }
  const auto& pedido = motor.pedido();
  const std::int64_t contexto =
      motor.estado() == EstadoDoMotor::ligado && pedido ? pedido->contexto : ia.config().contexto;
  const auto velocidade = motor.tokensPorSegundo();
  GtkWidget* chipDaVelocidade = PastilhaLocal(
      "media-seek-forward-symbolic", velocidade ? velocidadeLegivel(*velocidade) : std::string(t("Velocidade ainda não medida")));
  gtk_widget_set_name(chipDaVelocidade, "ia-local-velocidade");
  filhos.push_back(pastilhas({PastilhaLocal("format-justify-fill-symbolic", std::to_string(contexto) + " tokens"),
                              chipDaVelocidade}));
  if (const auto gpu = motor.memoriaGpuAlocada())
    filhos.push_back(rotulo("ia-local-motor-buffers",
                            preencher(t("Motor: RAM {ram} GB · GPU {gpu} GB alocados"),
                                      {{"ram", gb(motor.memoriaRamAlocada().value_or(0))}, {"gpu", gb(*gpu)}})));
  if (const auto ativo = ia.modeloAtivo())
    if (const auto v = ia.veredito(ia.especificacaoDe(*ativo), ia.config().contexto)) {
      filhos.push_back(rotulo("ia-local-motor-estimada",
                              preencher(t("Memória estimada do motor: {n} GB"), {{"n", gb(v->bytesNecessarios)}})));
      filhos.push_back(miudo(nullptr, t("Pesos + cache + buffers; não é uma leitura do processo.")));
    }
  std::vector<GtkWidget*> botoes{botaoTestar(p)};
  if (motor.estado() == EstadoDoMotor::ligado) {
    GtkWidget* b = botao("ia-local-usar-no-chat", t("Usar no chat"), "user-available-symbolic");
    std::weak_ptr<EstadoDaPaginaIaLocal> fraca = p.weak_from_this();
    AppState* app = &p.app;
    gtk::aoClicar(b, [fraca, app] { base::disparar(usarNoChatAgora(fraca, *app), "usar a IA local no chat"); });
    botoes.push_back(b);
  }
  if (motor.estado() == EstadoDoMotor::erro && ia.config().ativo) {
    GtkWidget* b = botao("ia-local-religar", t("Religar"), "view-refresh-symbolic");
    gtk_widget_set_sensitive(b, !p.ocupado);
    std::weak_ptr<EstadoDaPaginaIaLocal> fraca = p.weak_from_this();
    gtk::aoClicar(b, [fraca] {
      if (auto q = fraca.lock()) q->religar();
    });
    botoes.push_back(b);
  }
  botoes.push_back(botaoDoLog(p));
  // The buttons wrap, so three cards still fit side by side on a narrow window.
  filhos.push_back(pastilhas(std::move(botoes)));
  return CartaoLocal({"weather-storm-symbolic", t("Motor"), std::nullopt, nullptr, std::move(filhos), "ia-local-motor"});
}

GtkWidget* cartaoDoComputador(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  GtkWidget* analisar = gtk::botaoDeIcone("view-refresh-symbolic", "ia-local-analisar", t("Analisar de novo"));
  gtk_widget_set_sensitive(analisar, !ia.analisando());
  std::weak_ptr<EstadoDaPaginaIaLocal> fraca = p.weak_from_this();
  gtk::aoClicar(analisar, [fraca] {
    auto q = fraca.lock();
    if (!q || q->ia.analisando()) return;
    auto passo = reanalisarAgora(fraca, q->ia);
    base::disparar(std::move(passo), "analisar o computador");
    q->repintar();
  });
  std::vector<GtkWidget*> filhos;
  if (ia.analisando()) filhos.push_back(barraIndeterminada("ia-local-analisando"));
  if (const auto& pc = ia.perfil()) {
    if (!pc->cpu.empty()) filhos.push_back(rotulo("ia-local-pc-cpu", pc->cpu));
    filhos.push_back(barraDeMemoria("ia-local-pc-ram", t("Memória (RAM)"), pc->ramTotal,
                                    pc->ramLivre > 0 ? std::optional<std::int64_t>(pc->ramLivre) : std::nullopt));
    filhos.push_back(rotulo("ia-local-pc-placa", textoDaPlaca(*pc)));
    if (const GpuDetectada* g = pc->melhorGpu()) filhos.push_back(barraDeMemoria("ia-local-pc-vram", "VRAM", g->vram, g->vramLivre));
    if (pc->appleSilicon) filhos.push_back(rotulo(nullptr, t("RAM e GPU compartilham a mesma memória.")));
  } else {
    filhos.push_back(rotulo("ia-local-pc-analisando", t("Analisando memória, placa de vídeo e processador…")));
  }
  return CartaoLocal({"computer-symbolic", t("Seu computador"), std::nullopt, analisar, std::move(filhos),
                      "ia-local-computador"});
}

GtkWidget* cartaoDoUso(EstadoDaPaginaIaLocal& p) {
  GtkWidget* graficos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_box_pack_start(GTK_BOX(graficos),
                     miniGrafico("ia-local-grafico", t("Velocidade medida (tokens/s)"), p.amostrasDeVelocidade,
                                 {0.15, 0.39, 0.92, 1}),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(graficos),
                     miniGrafico("ia-local-grafico-ram", t("RAM do PC em uso (GB)"), p.amostrasDeRam, {0.49, 0.23, 0.93, 1}),
                     FALSE, FALSE, 0);
  return CartaoLocal({"utilities-system-monitor-symbolic", t("Uso recente"), std::string(t("Só nesta sessão, sem enviar dados.")),
                      nullptr, {graficos}, "ia-local-uso"});
}

GtkWidget* cartaoDaSaude(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  std::vector<GtkWidget*> filhos;
  const GpuDetectada* g = ia.perfil() ? ia.perfil()->melhorGpu() : nullptr;
  filhos.push_back(rotulo("ia-local-saude-temperatura",
                          g && g->temperatura ? preencher(t("Temperatura da GPU: {n} °C"),
                                                          {{"n", std::to_string(std::llround(*g->temperatura))}})
                                              : std::string(t("Temperatura: sensor indisponível"))));
  const MotorLocal& motor = ia.motor();
  filhos.push_back(rotulo("ia-local-saude-erro",
                          motor.estado() == EstadoDoMotor::erro ? motor.erro()
                                                                : std::string(t("Nenhum erro do motor registrado nesta sessão."))));
  filhos.push_back(miudo(nullptr, t("A memória exibida é do PC inteiro.")));
  return CartaoLocal({"emblem-favorite-symbolic", t("Saúde"), std::nullopt, nullptr, std::move(filhos), "ia-local-saude"});
}

GtkWidget* cartaoDasAtualizacoes(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  const auto agora = std::chrono::system_clock::now();
  const auto n = std::count_if(ia.catalogo.begin(), ia.catalogo.end(), [&](const ModeloParaBaixar& m) { return catalogo::novoEm(m, agora); });
  std::vector<GtkWidget*> filhos;
  filhos.push_back(rotulo("ia-local-recentes", preencher(t("{n} modelos recentes no catálogo"), {{"n", std::to_string(n)}})));
  if (ia.carregandoCatalogo) filhos.push_back(barraIndeterminada("ia-local-carregando-catalogo"));
  GtkWidget* conferir = botaoDeTexto("ia-local-conferir-catalogo", t("Conferir catálogo"));
  gtk_widget_set_sensitive(conferir, !ia.carregandoCatalogo);
  std::weak_ptr<EstadoDaPaginaIaLocal> fraca = p.weak_from_this();
  gtk::aoClicar(conferir, [fraca] {
    auto q = fraca.lock();
    if (!q || q->ia.carregandoCatalogo) return;
    base::disparar(conferirCatalogoAgora(fraca, q->ia), "conferir o catálogo");
  });
  filhos.push_back(linhaDe({conferir}));
  return CartaoLocal({"starred-symbolic", t("Atualizações de modelos"),
                      std::string(t("Versões recentes do catálogo; seus arquivos não são substituídos.")), nullptr,
                      std::move(filhos), "ia-local-atualizacoes"});
}

GtkWidget* cartaoDeQuemPodeUsar(EstadoDaPaginaIaLocal& p) {
  std::vector<GtkWidget*> filhos;
  filhos.push_back(rotulo("ia-local-este-pc", preencher(t("Este PC: {estado}"), {{"estado", rotuloDoEstado(estadoVisivel(p.ia))}})));
  filhos.push_back(miudo(nullptr, t("Conexões e permissões, não pedidos em execução.")));
  return CartaoLocal({"phone-symbolic", t("Quem pode usar"), std::nullopt, nullptr, std::move(filhos), "ia-local-quem-pode-usar"});
}

GtkWidget* cartaoDosDownloads(EstadoDaPaginaIaLocal& p) {
  if (temDownloads(p.ia)) return cartaoDeDownloads(p);
  GtkWidget* baixar = irParaBotao(p, botaoDeTexto("ia-local-baixar-modelos", t("Baixar modelos")), AbaDaIaLocal::catalogo);
  return CartaoLocal({"folder-download-symbolic", t("Downloads em andamento"), std::nullopt, nullptr,
                      {rotulo("ia-local-sem-downloads", t("Nenhum download em andamento.")), linhaDe({baixar})},
                      "ia-local-downloads-vazio"});
}

GtkWidget* atalhos(EstadoDaPaginaIaLocal& p) {
  GtkWidget* l = linhaDe({irParaBotao(p, botao("ia-local-atalho-modelos", t("Trocar modelo"), "object-flip-horizontal-symbolic"),
                                      AbaDaIaLocal::modelos),
                          irParaBotao(p, botao("ia-local-atalho-computador", t("Meu computador"), "computer-symbolic"),
                                      AbaDaIaLocal::computador),
                          irParaBotao(p, botao("ia-local-atalho-ajustes", t("Ajustes"), "preferences-system-symbolic"),
                                      AbaDaIaLocal::ajustes)});
  gtk_widget_set_name(l, "ia-local-atalhos");
  gtk_widget_show_all(l);
  return l;
}

// The backend the engine runs on, by the first rule that holds.
std::string backendDoMotor(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  const auto& pc = ia.perfil();
  if (pc && pc->appleSilicon) return "Metal";
  if (const auto& pedido = ia.motor().pedido(); pedido && pedido->camadasNaGpu == 0) return "CPU";
  if (pc && pc->sistema == "macos") return "CPU";
  if (ia.config().preferirCuda && p.cudaInstalado) return "CUDA";
  return "Vulkan / CPU";
}

bool temNvidia(IaLocal& ia) {
  const auto& pc = ia.perfil();
  return pc && std::any_of(pc->gpus.begin(), pc->gpus.end(),
                           [](const GpuDetectada& g) { return g.fabricante == FabricanteGpu::nvidia; });
}

} // namespace painel_do_motor_local

namespace painel_do_motor_local {

// ---- what each overview card shows, so a repaint that changes none of it keeps the card ----

std::string assinaturaDoModeloAtivo(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  std::string a = Idioma::atual();
  if (const auto ativo = ia.modeloAtivo()) {
    juntar(a, ativo->caminho, ativo->nome, ativo->tamanho);
    if (ia.perfil())
      if (const auto v = ia.veredito(ia.especificacaoDe(*ativo), ia.config().contexto))
        juntar(a, static_cast<int>(v->selo), v->explicacao);
  }
  return a;
}

std::string assinaturaDoMotor(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  const MotorLocal& motor = ia.motor();
  std::string a = Idioma::atual();
  const auto& pedido = motor.pedido();
  juntar(a, static_cast<int>(estadoVisivel(ia)), static_cast<int>(motor.estado()), motor.erro(),
         pedido ? pedido->contexto : std::int64_t{-1}, ia.config().contexto, ia.config().ativo, motor.tokensPorSegundo(),
         motor.memoriaGpuAlocada(), motor.memoriaRamAlocada(), p.testando, p.ocupado);
  if (const auto ativo = ia.modeloAtivo())
    if (const auto v = ia.veredito(ia.especificacaoDe(*ativo), ia.config().contexto)) juntar(a, v->bytesNecessarios);
  return a;
}

std::string assinaturaDoComputador(EstadoDaPaginaIaLocal& p) {
  std::string a = Idioma::atual();
  juntar(a, p.ia.analisando());
  if (const auto& pc = p.ia.perfil()) juntar(a, pc->toJson().dump());
  return a;
}

std::string assinaturaDoUso(EstadoDaPaginaIaLocal& p) {
  std::string a = Idioma::atual();
  for (double v : p.amostrasDeVelocidade) juntar(a, v);
  juntar(a, "ram");
  for (double v : p.amostrasDeRam) juntar(a, v);
  return a;
}

std::string assinaturaDaSaude(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  std::string a = Idioma::atual();
  const GpuDetectada* g = ia.perfil() ? ia.perfil()->melhorGpu() : nullptr;
  juntar(a, g && g->temperatura ? std::llround(*g->temperatura) : -1000LL, static_cast<int>(ia.motor().estado()),
         ia.motor().erro());
  return a;
}

std::string assinaturaDasAtualizacoes(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  const auto agora = std::chrono::system_clock::now();
  std::string a = Idioma::atual();
  juntar(a, static_cast<long long>(std::count_if(ia.catalogo.begin(), ia.catalogo.end(),
                                                 [&](const ModeloParaBaixar& m) { return catalogo::novoEm(m, agora); })),
         ia.carregandoCatalogo);
  return a;
}

std::string assinaturaDeQuemPodeUsar(EstadoDaPaginaIaLocal& p) {
  std::string a = Idioma::atual();
  juntar(a, static_cast<int>(estadoVisivel(p.ia)));
  return a;
}

std::string assinaturaDosDownloadsNaVisao(EstadoDaPaginaIaLocal& p) {
  return temDownloads(p.ia) ? "com" + assinaturaDosDownloads(p.ia) : "sem" + Idioma::atual();
}

// A card of the grid leaves its old row before a new grid takes it.
void soltarDoPai(GtkWidget* w) {
  if (GtkWidget* pai = gtk_widget_get_parent(w)) gtk_container_remove(GTK_CONTAINER(pai), w);
}

} // namespace painel_do_motor_local

Secoes secoesDaVisao(EstadoDaPaginaIaLocal& p) {
  using namespace painel_do_motor_local;
  Secoes s;
  if (!p.erroDoPainel.empty())
    s.push_back(p.guardada("visao-erro", p.erroDoPainel, [&p] { return faixaDeErro(p.erroDoPainel); }));
  const std::vector<GtkWidget*> cartoes{
      p.guardada("visao-modelo-ativo", assinaturaDoModeloAtivo(p), [&p] { return cartaoDoModeloAtivo(p); }),
      p.guardada("visao-motor", assinaturaDoMotor(p), [&p] { return cartaoDoMotorNaVisao(p); }),
      p.guardada("visao-computador", assinaturaDoComputador(p), [&p] { return cartaoDoComputador(p); }),
      p.guardada("visao-uso", assinaturaDoUso(p), [&p] { return cartaoDoUso(p); }),
      p.guardada("visao-saude", assinaturaDaSaude(p), [&p] { return cartaoDaSaude(p); }),
      p.guardada("visao-atualizacoes", assinaturaDasAtualizacoes(p), [&p] { return cartaoDasAtualizacoes(p); }),
      p.guardada("visao-quem-pode-usar", assinaturaDeQuemPodeUsar(p), [&p] { return cartaoDeQuemPodeUsar(p); }),
      p.guardada("visao-downloads", assinaturaDosDownloadsNaVisao(p), [&p] { return cartaoDosDownloads(p); })};
  // The grid is kept while every card is; a new one takes the kept cards from the old.
  std::string assinatura;
  for (GtkWidget* c : cartoes) juntar(assinatura, std::to_string(reinterpret_cast<std::uintptr_t>(c)));
  s.push_back(p.guardada("visao-grade", assinatura, [&cartoes] {
    for (GtkWidget* c : cartoes) soltarDoPai(c);
    return GradeLocal(cartoes);
  }));
  s.push_back(p.guardada("visao-sugestao", assinaturaDaSugestao(p), [&p] { return cartaoDaSugestao(p); }));
  // The card follows the bridge itself; it is built again only when local AI is switched.
  s.push_back(p.guardada("visao-usar-no-celular", Idioma::atual() + (p.ia.config().ativo ? "1" : "0"),
                         [&p] { return CartaoUsarNoCelular(p.ia.ponte(), p.ia.config().ativo); }));
  s.push_back(p.guardada("visao-atalhos", Idioma::atual(), [&p] { return atalhos(p); }));
  return s;
}

namespace painel_do_motor_local {

GtkWidget* cartaoDoMotorNaAba(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  const MotorLocal& motor = ia.motor();
  const EstadoVisivel e = estadoVisivel(ia);
  std::vector<GtkWidget*> chips{PastilhaLocal("system-shutdown-symbolic", rotuloDoEstado(e)),
                                PastilhaLocal("applications-engineering-symbolic", backendDoMotor(p))};
  gtk_widget_set_name(chips[1], "ia-local-backend");
  if (const auto v = motor.tokensPorSegundo()) chips.push_back(PastilhaLocal("media-seek-forward-symbolic", velocidadeLegivel(*v)));
  std::vector<GtkWidget*> filhos{pastilhas(std::move(chips))};
  const std::string nome = nomeDoModeloEmUso(ia);
  filhos.push_back(rotulo("ia-local-motor-modelo", nome.empty() ? std::string(t("Nenhum modelo ainda. Escolha um no catálogo.")) : nome,
                          "label { font-weight: 600; }"));
  if (!motor.erro().empty()) {
    GtkWidget* erro = rotulo("ia-local-motor-erro", motor.erro(), "label { color: @error_color; }");
    gtk_label_set_selectable(GTK_LABEL(erro), TRUE);
    filhos.push_back(erro);
  }
  filhos.push_back(linhaDe({botaoTestar(p), botaoDoLog(p)}));
  return CartaoLocal({"weather-storm-symbolic", t("Motor"), std::string(t("Modelo, desempenho e contexto em um só lugar.")),
                      nullptr, std::move(filhos), "ia-local-motor-aba"});
}

std::string assinaturaDoMotorNaAba(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  const MotorLocal& motor = ia.motor();
  std::string a = Idioma::atual();
  juntar(a, static_cast<int>(estadoVisivel(ia)), static_cast<int>(motor.estado()), backendDoMotor(p),
         motor.tokensPorSegundo(), nomeDoModeloEmUso(ia), motor.erro(), p.testando);
  return a;
}

} // namespace painel_do_motor_local

Secoes secoesDoMotor(EstadoDaPaginaIaLocal& p) {
  using namespace painel_do_motor_local;
  Secoes s;
  s.push_back(p.guardada("motor-aba", assinaturaDoMotorNaAba(p), [&p] { return cartaoDoMotorNaAba(p); }));
  s.push_back(p.guardada("motor-contexto", assinaturaDoSeletorDeContexto(p), [&p] {
    return CartaoLocal({"format-indent-more-symbolic", t("Janela de contexto"),
                        std::string(t("Mais contexto usa mais memória. Compare a carga antes de aplicar.")), nullptr,
                        {seletorDeContexto(p)}, "ia-local-janela-de-contexto"});
  }));
  if (temNvidia(p.ia))
    s.push_back(CartaoLocal({"go-up-symbolic", t("Aceleração CUDA (NVIDIA)"), std::nullopt, nullptr, {linhaDaAceleracao(p)},
                             "ia-local-aceleracao"}));
  return s;
}

} // namespace zerezi
