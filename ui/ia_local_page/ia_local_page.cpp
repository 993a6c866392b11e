#include "ui/ia_local_page/ia_local_page.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "ia_local/curva_de_amostras.hpp"
#include "ia_local/estado_visivel.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/modelos_no_pc.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/veredito.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr int kLarguraDoMiolo = 1180;
constexpr std::size_t kAmostrasDoGrafico = 30;
constexpr double kAlturaDoGrafico = 34;

// One decimal whatever the locale's separator.
std::string umaDecimal(double v) {
  const long long dez = std::llround(v * 10);
  const long long inteiro = (dez < 0 ? -dez : dez) / 10;
  const long long resto = (dez < 0 ? -dez : dez) % 10;
  return std::string(dez < 0 ? "-" : "") + std::to_string(inteiro) + "." + std::to_string(resto);
}

const char* rotuloDaOrigem(OrigemDoModelo o) {
  switch (o) {
  case OrigemDoModelo::zerezi: return "Zerezi";
  case OrigemDoModelo::lmStudio: return "LM Studio";
  case OrigemDoModelo::ollama: return "Ollama";
  }
  return "";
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

std::string barraDeMemoria(const std::string& nome, std::int64_t total, std::optional<std::int64_t> livre) {
  if (!livre || total < 1) return preencher(t("{nome}: uso não medido"), {{"nome", nome}});
  return preencher(t("{nome}: {livre} / {total} GB livres"),
                   {{"nome", nome}, {"livre", gb(*livre)}, {"total", gb(total)}});
}

void nomear(GtkWidget* w, const char* nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome);
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

GtkWidget* rotulo(const char* nome, const std::string& texto, const char* css = nullptr) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  if (css) estilizar(r, css);
  return r;
}

// Restyles only on a change: every notification refreshes the page.
void colorir(GtkWidget* w, const std::string& css) {
  const auto* antes = static_cast<const char*>(g_object_get_data(G_OBJECT(w), "zerezi-css-da-ia-local"));
  if (antes && css == antes) return;
  g_object_set_data_full(G_OBJECT(w), "zerezi-css-da-ia-local", g_strdup(css.c_str()), g_free);
  estilizar(w, css);
}

void apagado(GtkWidget* w) { gtk_style_context_add_class(gtk_widget_get_style_context(w), "dim-label"); }

// A titled section: an icon, the title in bold and, at the right, `acao`.
GtkWidget* cartao(const char* nome, const char* icone, const std::string& titulo, GtkWidget* acao, GtkWidget** corpo) {
  GtkWidget* quadro = gtk_frame_new(nullptr);
  gtk_widget_set_name(quadro, nome);
  estilizar(quadro, "frame > border { border-radius: 16px; border-color: alpha(@borders, 0.6); }");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  gtk_container_add(GTK_CONTAINER(quadro), coluna);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* img = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_box_pack_start(GTK_BOX(topo), img, FALSE, FALSE, 0);
  GtkWidget* t1 = rotulo((std::string(nome) + "-titulo").c_str(), titulo, "label { font-weight: bold; font-size: 16px; }");
  gtk_box_pack_start(GTK_BOX(topo), t1, TRUE, TRUE, 0);
  if (acao) gtk_box_pack_end(GTK_BOX(topo), acao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);
  *corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(coluna), *corpo, FALSE, FALSE, 0);
  return quadro;
}

struct PaginaDaIaLocal {
  AppState& estado;
  IaLocal& ia;
  GtkWidget* raiz = nullptr; // nullptr once the page is gone
  // Outlives the page inside the work it started.
  std::shared_ptr<PaginaDaIaLocal*> vida;
  base::Ouvivel::Id ouvinte = 0;
  guint relogio = 0; // the periodic analysis while the page is open
  bool ocupado = false;
  bool escrevendo = false; // the page itself sets a switch
  std::string erroAoAlternar;
  std::string erroDoPainel;
  AmostrasDaCurva velocidades{kAmostrasDoGrafico};
  std::optional<double> ultimaVelocidade;
  std::string assinaturaDosModelos;

  GtkWidget* giroDoEstado = nullptr;
  GtkWidget* iconeDoEstado = nullptr;
  GtkWidget* linhaDoEstado = nullptr;
  GtkWidget* giroOcupado = nullptr;
  GtkWidget* onOff = nullptr;
  GtkWidget* chave = nullptr;
  GtkWidget* erroDaChave = nullptr;
  GtkWidget* erroDoMotor = nullptr;
  GtkWidget* rotuloDoMotor = nullptr;
  GtkWidget* velocidade = nullptr;
  GtkWidget* listaDeModelos = nullptr;
  GtkWidget* procurar = nullptr;
  GtkWidget* analisar = nullptr;
  GtkWidget* giroDaAnalise = nullptr;
  GtkWidget* corpoDoPc = nullptr;
  GtkWidget* erroDoPc = nullptr;
  GtkWidget* tituloDoGrafico = nullptr;
  GtkWidget* grafico = nullptr;
  GtkWidget* aguardando = nullptr;
  GtkWidget* nuvem = nullptr;

  PaginaDaIaLocal(AppState& e, IaLocal& i) : estado(e), ia(i), vida(std::make_shared<PaginaDaIaLocal*>(this)) {}

  void registrarAmostra();
  void atualizar();
  void atualizarModelos();
  void atualizarPc();
  void alternar(bool ligar);
  void usar(const ModeloNoPc& m);
  void reanalisar();
};

void PaginaDaIaLocal::registrarAmostra() {
  const auto v = ia.motor().tokensPorSegundo();
  if (v && v != ultimaVelocidade) {
    ultimaVelocidade = v;
    velocidades.acrescentar(*v);
    if (grafico) g_object_set_data_full(G_OBJECT(grafico), "zerezi-curva", new CurvaLocal(velocidades.copia(), {0.15, 0.39, 0.92, 1}),
                                        [](gpointer d) { delete static_cast<CurvaLocal*>(d); });
  }
}

void PaginaDaIaLocal::atualizar() {
  if (!raiz) return;
  registrarAmostra();
  const EstadoVisivel e = estadoVisivel(ia);
  const MotorLocal& motor = ia.motor();

  // The status line: the state, the model while not off, the speed while on.
  std::string linha = rotuloDoEstado(e);
  if (e != EstadoVisivel::desligado) {
    std::string modelo;
    if (const auto& pedido = motor.pedido(); pedido && !pedido->apelido.empty())
      modelo = pedido->apelido;
    else if (auto ativo = ia.modeloAtivo())
      modelo = ativo->apelido();
    if (!modelo.empty()) linha += " · " + modelo;
  }
  if (e == EstadoVisivel::ligado && motor.tokensPorSegundo()) linha += " · " + velocidadeLegivel(*motor.tokensPorSegundo());
  gtk::definirTexto(linhaDoEstado, linha);
  colorir(linhaDoEstado, std::string("label { color: ") + corDoEstado(e) + "; }");
  colorir(iconeDoEstado, std::string("image { color: ") + corDoEstado(e) + "; }");
  gtk_widget_set_visible(giroDoEstado, e == EstadoVisivel::carregando);
  gtk_widget_set_visible(iconeDoEstado, e != EstadoVisivel::carregando);
  if (e == EstadoVisivel::carregando)
    gtk_spinner_start(GTK_SPINNER(giroDoEstado));
  else
    gtk_spinner_stop(GTK_SPINNER(giroDoEstado));
  gtk_widget_set_visible(giroOcupado, ocupado && e != EstadoVisivel::carregando);
  if (ocupado)
    gtk_spinner_start(GTK_SPINNER(giroOcupado));
  else
    gtk_spinner_stop(GTK_SPINNER(giroOcupado));
  gtk::definirTexto(onOff, ia.config().ativo ? "ON" : "OFF");
  colorir(onOff, ia.config().ativo ? "label { font-weight: bold; letter-spacing: 1px; color: #16A34A; }"
                                     : "label { font-weight: bold; letter-spacing: 1px; color: alpha(@theme_fg_color, 0.6); }");

  escrevendo = true;
  gtk_switch_set_active(GTK_SWITCH(chave), ia.config().ativo);
  gtk_switch_set_active(GTK_SWITCH(nuvem), ia.config().nuvemQuandoNaoAguentar);
  escrevendo = false;
  gtk_widget_set_sensitive(chave, !ocupado);

  gtk::definirTexto(erroDaChave, erroAoAlternar);
  gtk_widget_set_visible(erroDaChave, !erroAoAlternar.empty());
  gtk::definirTexto(rotuloDoMotor, rotuloDoEstado(e));
  colorir(rotuloDoMotor, std::string("label { font-weight: bold; color: ") + corDoEstado(e) + "; }");
  gtk::definirTexto(erroDoMotor, motor.erro());
  gtk_widget_set_visible(erroDoMotor, !motor.erro().empty());
  gtk::definirTexto(velocidade, motor.tokensPorSegundo() ? velocidadeLegivel(*motor.tokensPorSegundo())
                                                         : std::string(t("Velocidade ainda não medida")));

  // The speed graph.
  const auto& valores = velocidades.valores();
  std::string titulo = t("Velocidade medida (tokens/s)");
  if (!valores.empty()) titulo += " · " + umaDecimal(valores.back());
  gtk::definirTexto(tituloDoGrafico, titulo);
  gtk_widget_set_visible(grafico, valores.size() > 1);
  gtk_widget_set_visible(aguardando, valores.size() < 2);
  gtk_widget_queue_draw(grafico);

  atualizarModelos();
  atualizarPc();
}

void PaginaDaIaLocal::atualizarModelos() {
  const auto& modelos = ia.modelosNoPc();
  // The rows are remade only when something they show changed, so focus stays put.
  std::vector<std::string> rotulos;
  std::string assinatura = ia.config().modeloAtivo + "\n" + (ocupado ? "1" : "0");
  for (const auto& m : modelos) {
    const auto v = ia.veredito(ia.especificacaoDe(m));
    rotulos.push_back(v ? v->rotulo() : std::string());
    assinatura += "\n" + m.caminho + "|" + m.nome + "|" + std::to_string(m.tamanho) + "|" +
                  std::to_string(static_cast<int>(m.origem)) + "|" + rotulos.back() + "|" +
                  (v ? std::to_string(static_cast<int>(v->selo)) : "-");
  }
  if (modelos.empty()) assinatura += "\nvazio:" + ia.pastaDeModelos();
  if (assinatura == assinaturaDosModelos) return;
  assinaturaDosModelos = assinatura;
  gtk::esvaziar(listaDeModelos);

  if (modelos.empty()) {
    GtkWidget* vazio = rotulo("ia-local-modelos-vazio",
                              preencher(t("Nenhum modelo ainda. Coloque arquivos GGUF em {pasta} e toque em "
                                          "\"Procurar de novo\"."),
                                        {{"pasta", ia.pastaDeModelos()}}));
    gtk_label_set_selectable(GTK_LABEL(vazio), TRUE);
    gtk_box_pack_start(GTK_BOX(listaDeModelos), vazio, FALSE, FALSE, 0);
  }
  for (std::size_t i = 0; i < modelos.size(); ++i) {
    const ModeloNoPc& m = modelos[i];
    const std::string apelido = m.apelido();
    if (i > 0) gtk_box_pack_start(GTK_BOX(listaDeModelos), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_name(linha, ("ia-local-modelo-" + apelido).c_str());
    gtk_widget_set_margin_top(linha, 6);
    gtk_widget_set_margin_bottom(linha, 6);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    GtkWidget* nome = rotulo(("ia-local-modelo-nome-" + apelido).c_str(), m.nome, "label { font-weight: 600; }");
    gtk_label_set_line_wrap(GTK_LABEL(nome), FALSE);
    gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
    std::string detalhe = std::string(rotuloDaOrigem(m.origem)) + " · " + gb(m.tamanho) + " GB";
    if (!rotulos[i].empty()) detalhe += " · " + rotulos[i];
    GtkWidget* det = rotulo(("ia-local-modelo-detalhe-" + apelido).c_str(), detalhe, "label { font-size: 12.5px; }");
    apagado(det);
    gtk_box_pack_start(GTK_BOX(textos), det, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

    if (m.caminho == ia.config().modeloAtivo) {
      GtkWidget* uso = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_widget_set_name(uso, ("ia-local-em-uso-" + apelido).c_str());
      GtkWidget* marca = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
      estilizar(marca, "image { color: #16A34A; }");
      gtk_box_pack_start(GTK_BOX(uso), marca, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(uso), gtk_label_new(t("Em uso")), FALSE, FALSE, 0);
      gtk_widget_set_valign(uso, GTK_ALIGN_CENTER);
      gtk_box_pack_end(GTK_BOX(linha), uso, FALSE, FALSE, 0);
    } else {
      GtkWidget* b = gtk_button_new_with_label(t("Usar"));
      nomear(b, ("ia-local-usar-" + apelido).c_str(), std::string(t("Usar")) + " " + m.nome);
      gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
      const auto v = ia.veredito(ia.especificacaoDe(m));
      gtk_widget_set_sensitive(b, !ocupado && !(v && v->selo == Selo::naoCabe));
      gtk::aoClicar(b, [this, m] { usar(m); });
      gtk_box_pack_end(GTK_BOX(linha), b, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(listaDeModelos), linha, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(listaDeModelos);
}

void PaginaDaIaLocal::atualizarPc() {
  const bool analisando = ia.analisando();
  gtk_widget_set_sensitive(analisar, !analisando);
  gtk_widget_set_visible(giroDaAnalise, analisando);
  if (analisando)
    gtk_spinner_start(GTK_SPINNER(giroDaAnalise));
  else
    gtk_spinner_stop(GTK_SPINNER(giroDaAnalise));
  gtk::definirTexto(erroDoPc, erroDoPainel);
  gtk_widget_set_visible(erroDoPc, !erroDoPainel.empty());

  std::vector<std::pair<const char*, std::string>> linhas;
  if (const auto& p = ia.perfil()) {
    if (!p->cpu.empty()) linhas.emplace_back("ia-local-pc-cpu", p->cpu);
    linhas.emplace_back("ia-local-pc-ram", barraDeMemoria(t("Memória (RAM)"), p->ramTotal, p->ramLivre));
    linhas.emplace_back("ia-local-pc-placa", textoDaPlaca(*p));
    if (const GpuDetectada* g = p->melhorGpu()) linhas.emplace_back("ia-local-pc-vram", barraDeMemoria("VRAM", g->vram, g->vramLivre));
  } else {
    linhas.emplace_back("ia-local-pc-analisando", t("Analisando memória, placa de vídeo e processador…"));
  }
  // Labels are kept and retexted; the set only changes with the profile's shape.
  std::string chaves;
  for (const auto& [nome, texto] : linhas) chaves += std::string(nome) + ";";
  const auto* antes = static_cast<const char*>(g_object_get_data(G_OBJECT(corpoDoPc), "zerezi-chaves"));
  if (chaves != (antes ? antes : "")) {
    gtk::esvaziar(corpoDoPc);
    for (const auto& [nome, texto] : linhas) gtk_box_pack_start(GTK_BOX(corpoDoPc), rotulo(nome, texto), FALSE, FALSE, 0);
    g_object_set_data_full(G_OBJECT(corpoDoPc), "zerezi-chaves", g_strdup(chaves.c_str()), g_free);
    gtk_widget_show_all(corpoDoPc);
    return;
  }
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(corpoDoPc));
  std::size_t i = 0;
  for (GList* l = filhos; l && i < linhas.size(); l = l->next, ++i) gtk::definirTexto(GTK_WIDGET(l->data), linhas[i].second);
  g_list_free(filhos);
}

base::Tarefa<void> alternarAgora(std::shared_ptr<PaginaDaIaLocal*> vida, IaLocal& ia, bool ligar) {
  std::string erro;
  try {
    auto passo = ligar ? ia.ativar() : ia.desativar();
    co_await std::move(passo);
  } catch (const std::exception& e) {
    erro = e.what();
  } catch (...) {
    erro = t("Não foi possível mudar a IA local agora.");
  }
  // A switch-on that ends short of a running engine says why, even when nothing was thrown.
  if (erro.empty() && ligar && ia.motor().estado() == EstadoDoMotor::erro) erro = ia.motor().erro();
  if (PaginaDaIaLocal* p = *vida) {
    p->ocupado = false;
    p->erroAoAlternar = erro;
    p->atualizar();
  }
}

void PaginaDaIaLocal::alternar(bool ligar) {
  if (ocupado) return;
  ocupado = true;
  erroAoAlternar.clear();
  // Started first: the service stores the wanted state at once, so the
  // refresh below shows it rather than the state before the change.
  base::disparar(alternarAgora(vida, ia, ligar), "ligar ou desligar a IA local");
  atualizar();
}

base::Tarefa<void> usarAgora(std::shared_ptr<PaginaDaIaLocal*> vida, IaLocal& ia, ModeloNoPc m) {
  std::string erro;
  try {
    auto passo = ia.usar(std::move(m));
    co_await std::move(passo);
  } catch (const std::exception& e) {
    erro = e.what();
  }
  if (PaginaDaIaLocal* p = *vida) {
    p->ocupado = false;
    p->erroAoAlternar = erro;
    p->atualizar();
  }
}

void PaginaDaIaLocal::usar(const ModeloNoPc& m) {
  if (ocupado) return;
  ocupado = true;
  erroAoAlternar.clear();
  // Deferred: the row holding the clicked button is remade by the refresh.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer d) -> gboolean {
        auto* par = static_cast<std::pair<std::shared_ptr<PaginaDaIaLocal*>, ModeloNoPc>*>(d);
        if (PaginaDaIaLocal* p = *par->first) {
          p->atualizar();
          base::disparar(usarAgora(par->first, p->ia, par->second), "usar um modelo local");
        }
        return G_SOURCE_REMOVE;
      },
      new std::pair<std::shared_ptr<PaginaDaIaLocal*>, ModeloNoPc>(vida, m),
      [](gpointer d) { delete static_cast<std::pair<std::shared_ptr<PaginaDaIaLocal*>, ModeloNoPc>*>(d); });
}

// A periodic analysis only reports a failure; the person's own one also clears it.
base::Tarefa<void> reanalisarAgora(std::shared_ptr<PaginaDaIaLocal*> vida, IaLocal& ia, bool limparAoConseguir = true) {
  bool falhou = false;
  try {
    auto passo = ia.analisar();
    co_await std::move(passo);
  } catch (const std::exception&) {
    falhou = true;
  }
  if (PaginaDaIaLocal* p = *vida) {
    if (falhou)
      p->erroDoPainel = t("Não foi possível atualizar o hardware.");
    else if (limparAoConseguir)
      p->erroDoPainel.clear();
    p->atualizar();
  }
}

void PaginaDaIaLocal::reanalisar() {
  if (ia.analisando()) return;
  auto passo = reanalisarAgora(vida, ia);
  atualizar();
  base::disparar(std::move(passo), "analisar o computador");
}

// Once per opening: the local AI starts (once per process), then the models
// and the profile are read when not known yet.
base::Tarefa<void> carregar(std::shared_ptr<PaginaDaIaLocal*> vida, IaLocal& ia) {
  bool falhou = false;
  try {
    auto inicio = ia.iniciar();
    co_await std::move(inicio);
    if (!*vida) co_return;
    auto modelos = ia.atualizarModelosNoPc();
    co_await std::move(modelos);
    if (!*vida) co_return;
    if (!ia.perfil()) {
      auto perfil = ia.analisar();
      co_await std::move(perfil);
    }
  } catch (const std::exception&) {
    falhou = true;
  }
  if (PaginaDaIaLocal* p = *vida) {
    p->erroDoPainel = falhou ? t("Não foi possível atualizar o hardware.") : "";
    p->atualizar();
  }
}

GtkWidget* cabecalho(PaginaDaIaLocal& p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "ia-local-cabecalho");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 16);
  GtkWidget* quadro = gtk_frame_new(nullptr);
  estilizar(quadro, "frame > border { border-radius: 16px; }");
  gtk_container_add(GTK_CONTAINER(quadro), linha);
  gtk_box_pack_start(GTK_BOX(caixa), quadro, FALSE, FALSE, 0);

  p.giroDoEstado = gtk_spinner_new();
  gtk_widget_set_name(p.giroDoEstado, "ia-local-carregando");
  gtk_widget_set_no_show_all(p.giroDoEstado, TRUE);
  gtk_box_pack_start(GTK_BOX(linha), p.giroDoEstado, FALSE, FALSE, 0);
  p.iconeDoEstado = gtk_image_new_from_icon_name("computer-symbolic", GTK_ICON_SIZE_DND);
  gtk_widget_set_no_show_all(p.iconeDoEstado, TRUE);
  gtk_box_pack_start(GTK_BOX(linha), p.iconeDoEstado, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = rotulo("ia-local-titulo", t("Ativar IA local"), "label { font-weight: bold; font-size: 16px; }");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  p.linhaDoEstado = rotulo("ia-local-estado", "");
  gtk_label_set_lines(GTK_LABEL(p.linhaDoEstado), 2);
  gtk_label_set_ellipsize(GTK_LABEL(p.linhaDoEstado), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(textos), p.linhaDoEstado, FALSE, FALSE, 0);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  p.giroOcupado = gtk_spinner_new();
  gtk_widget_set_name(p.giroOcupado, "ia-local-ocupado");
  gtk_widget_set_size_request(p.giroOcupado, 18, 18);
  gtk_widget_set_no_show_all(p.giroOcupado, TRUE);
  gtk_box_pack_start(GTK_BOX(linha), p.giroOcupado, FALSE, FALSE, 0);
  p.onOff = gtk_label_new("OFF");
  gtk_widget_set_name(p.onOff, "ia-local-on-off");
  gtk_box_pack_start(GTK_BOX(linha), p.onOff, FALSE, FALSE, 0);
  p.chave = gtk_switch_new();
  nomear(p.chave, "ia-local-ligar", t("Ativar IA local"));
  gtk_widget_set_valign(p.chave, GTK_ALIGN_CENTER);
  estilizar(p.chave, "switch:checked { background-color: #16A34A; }");
  g_signal_connect(p.chave, "notify::active", G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer d) {
                     auto* p = static_cast<PaginaDaIaLocal*>(d);
                     if (p->escrevendo) return;
                     p->alternar(gtk_switch_get_active(GTK_SWITCH(w)));
                   }),
                   &p);
  gtk_box_pack_start(GTK_BOX(linha), p.chave, FALSE, FALSE, 0);

  p.erroDaChave = rotulo("ia-local-erro", "", "label { color: @error_color; }");
  gtk_label_set_selectable(GTK_LABEL(p.erroDaChave), TRUE);
  gtk_widget_set_no_show_all(p.erroDaChave, TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), p.erroDaChave, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* cartaoDoMotor(PaginaDaIaLocal& p) {
  GtkWidget* corpo = nullptr;
  GtkWidget* c = cartao("ia-local-motor", "system-run-symbolic", t("Motor"), nullptr, &corpo);
  p.rotuloDoMotor = rotulo("ia-local-motor-estado", "");
  gtk_box_pack_start(GTK_BOX(corpo), p.rotuloDoMotor, FALSE, FALSE, 0);
  p.erroDoMotor = rotulo("ia-local-motor-erro", "", "label { color: @error_color; }");
  gtk_label_set_selectable(GTK_LABEL(p.erroDoMotor), TRUE);
  gtk_widget_set_no_show_all(p.erroDoMotor, TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), p.erroDoMotor, FALSE, FALSE, 0);
  p.velocidade = rotulo("ia-local-velocidade", "");
  gtk_box_pack_start(GTK_BOX(corpo), p.velocidade, FALSE, FALSE, 0);
  return c;
}

GtkWidget* cartaoDosModelos(PaginaDaIaLocal& p) {
  p.procurar = gtk::botaoDeIcone("view-refresh-symbolic", "ia-local-procurar", t("Procurar de novo"));
  gtk::aoClicar(p.procurar, [&p] {
    auto passo = p.ia.atualizarModelosNoPc();
    base::disparar(std::move(passo), "procurar modelos locais");
  });
  GtkWidget* corpo = nullptr;
  GtkWidget* c = cartao("ia-local-modelos-no-pc", "drive-harddisk-symbolic", t("Modelos no seu PC"), p.procurar, &corpo);
  GtkWidget* sub = rotulo("ia-local-modelos-subtitulo",
                          t("Inclui os que você já tem no LM Studio e no Ollama — usados no lugar, sem copiar."),
                          "label { font-size: 12.5px; }");
  apagado(sub);
  gtk_box_pack_start(GTK_BOX(corpo), sub, FALSE, FALSE, 0);
  p.listaDeModelos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p.listaDeModelos, "ia-local-lista-de-modelos");
  gtk_box_pack_start(GTK_BOX(corpo), p.listaDeModelos, FALSE, FALSE, 0);
  return c;
}

GtkWidget* cartaoDoPc(PaginaDaIaLocal& p) {
  GtkWidget* acao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  p.giroDaAnalise = gtk_spinner_new();
  gtk_widget_set_name(p.giroDaAnalise, "ia-local-analisando");
  gtk_widget_set_no_show_all(p.giroDaAnalise, TRUE);
  gtk_box_pack_start(GTK_BOX(acao), p.giroDaAnalise, FALSE, FALSE, 0);
  p.analisar = gtk_button_new_with_label(t("Analisar de novo"));
  nomear(p.analisar, "ia-local-analisar", t("Analisar de novo"));
  gtk_button_set_image(GTK_BUTTON(p.analisar), gtk_image_new_from_icon_name("view-refresh-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(p.analisar), TRUE);
  gtk::aoClicar(p.analisar, [&p] { p.reanalisar(); });
  gtk_box_pack_start(GTK_BOX(acao), p.analisar, FALSE, FALSE, 0);
  GtkWidget* corpo = nullptr;
  GtkWidget* c = cartao("ia-local-computador", "computer-symbolic", t("Seu computador"), acao, &corpo);
  p.erroDoPc = rotulo("ia-local-pc-erro", "", "label { color: @error_color; }");
  gtk_widget_set_no_show_all(p.erroDoPc, TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), p.erroDoPc, FALSE, FALSE, 0);
  p.corpoDoPc = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(p.corpoDoPc, "ia-local-pc");
  gtk_box_pack_start(GTK_BOX(corpo), p.corpoDoPc, FALSE, FALSE, 0);
  return c;
}

GtkWidget* cartaoDoUso(PaginaDaIaLocal& p) {
  GtkWidget* corpo = nullptr;
  GtkWidget* c = cartao("ia-local-uso", "document-open-recent-symbolic", t("Uso recente"), nullptr, &corpo);
  GtkWidget* sub = rotulo("ia-local-uso-subtitulo", t("Só nesta sessão, sem enviar dados."), "label { font-size: 12.5px; }");
  apagado(sub);
  gtk_box_pack_start(GTK_BOX(corpo), sub, FALSE, FALSE, 0);
  p.tituloDoGrafico = rotulo("ia-local-grafico-titulo", "");
  gtk_box_pack_start(GTK_BOX(corpo), p.tituloDoGrafico, FALSE, FALSE, 0);
  p.grafico = gtk_drawing_area_new();
  gtk_widget_set_name(p.grafico, "ia-local-grafico");
  gtk_widget_set_size_request(p.grafico, -1, static_cast<int>(kAlturaDoGrafico));
  gtk_widget_set_no_show_all(p.grafico, TRUE);
  g_signal_connect(p.grafico, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                     if (auto* curva = static_cast<CurvaLocal*>(g_object_get_data(G_OBJECT(w), "zerezi-curva")))
                       curva->pintar(cr, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
                     return FALSE;
                   }),
                   nullptr);
  gtk_box_pack_start(GTK_BOX(corpo), p.grafico, FALSE, FALSE, 0);
  p.aguardando = rotulo("ia-local-grafico-aguardando", t("Aguardando mais medições…"), "label { font-size: 12px; }");
  apagado(p.aguardando);
  gtk_widget_set_no_show_all(p.aguardando, TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), p.aguardando, FALSE, FALSE, 0);
  return c;
}

GtkWidget* cartaoDaNuvem(PaginaDaIaLocal& p) {
  GtkWidget* corpo = nullptr;
  GtkWidget* c = cartao("ia-local-nuvem-de-reserva", "weather-overcast-symbolic", t("Nuvem de reserva"), nullptr, &corpo);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), rotulo("ia-local-nuvem-titulo", t("Usar a nuvem quando o PC não aguentar")), FALSE,
                     FALSE, 0);
  GtkWidget* sub = rotulo("ia-local-nuvem-subtitulo",
                          t("Se o motor local cair ou não conseguir carregar, a mensagem vai pelo Zerezi na nuvem."),
                          "label { font-size: 12.5px; }");
  apagado(sub);
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  p.nuvem = gtk_switch_new();
  nomear(p.nuvem, "ia-local-nuvem", t("Usar a nuvem quando o PC não aguentar"));
  gtk_widget_set_valign(p.nuvem, GTK_ALIGN_CENTER);
  g_signal_connect(p.nuvem, "notify::active", G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer d) {
                     auto* p = static_cast<PaginaDaIaLocal*>(d);
                     if (p->escrevendo) return;
                     p->ia.config().nuvemQuandoNaoAguentar = gtk_switch_get_active(GTK_SWITCH(w));
                     auto passo = p->ia.salvar();
                     base::disparar(std::move(passo), "guardar os ajustes da IA local");
                   }),
                   &p);
  gtk_box_pack_start(GTK_BOX(linha), p.nuvem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), linha, FALSE, FALSE, 0);
  return c;
}

} // namespace


GtkWidget* IaLocalPage(AppState& estado, bool embutida, IaLocal* qual) {
  IaLocal& ia = qual ? *qual : IaLocal::instance();
  auto* p = new PaginaDaIaLocal(estado, ia);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_start(coluna, 16);
  gtk_widget_set_margin_end(coluna, 16);
  gtk_widget_set_margin_top(coluna, 16);
  gtk_widget_set_margin_bottom(coluna, 32);
  gtk_box_pack_start(GTK_BOX(coluna), cabecalho(*p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cartaoDoMotor(*p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cartaoDosModelos(*p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cartaoDoPc(*p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cartaoDoUso(*p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cartaoDaNuvem(*p), FALSE, FALSE, 0);

  GtkWidget* topo = conta_extra::cabecalho(t("IA local"), embutida);
  p->raiz = conta_extra::pagina("pagina-ia-local", topo, Miolo(coluna, kLarguraDoMiolo));
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-pagina-da-ia-local", p,
                         [](gpointer d) { delete static_cast<PaginaDaIaLocal*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<PaginaDaIaLocal*>(d);
                     if (p->ouvinte) p->ia.removerOuvinte(p->ouvinte);
                     p->ouvinte = 0;
                     if (p->relogio) g_source_remove(p->relogio);
                     p->relogio = 0;
                     p->raiz = nullptr;
                     *p->vida = nullptr;
                   }),
                   p);
  p->ouvinte = ia.adicionarOuvinte([p] { p->atualizar(); });
  // Free memory changes while the page is open: measure again every 20 s.
  p->relogio = g_timeout_add_seconds(20, +[](gpointer d) -> gboolean {
    auto* p = static_cast<PaginaDaIaLocal*>(d);
    if (!p->ia.analisando() && p->ia.iniciado()) base::disparar(reanalisarAgora(p->vida, p->ia, false), "analisar o computador");
    return G_SOURCE_CONTINUE;
  }, p);
  p->atualizar();
  // Loading starts once the page is on screen, not while it is merely built.
  g_signal_connect(p->raiz, "map", G_CALLBACK(+[](GtkWidget* w, gpointer d) {
                     auto* p = static_cast<PaginaDaIaLocal*>(d);
                     if (g_object_get_data(G_OBJECT(w), "zerezi-carregada")) return;
                     g_object_set_data(G_OBJECT(w), "zerezi-carregada", GINT_TO_POINTER(1));
                     base::disparar(carregar(p->vida, p->ia), "abrir a IA local");
                   }),
                   p);
  return p->raiz;
}

void instalarPaginaDeIaLocal() {
  PaginasDosAjustes::registrar("ia-local", [](AppState& estado, bool embutida) { return IaLocalPage(estado, embutida); });
}

} // namespace zerezi
