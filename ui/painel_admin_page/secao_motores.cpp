// The engines: counters, one row per engine with its brand mark, its switch
// and edit button, and the engine editor.
#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/painel_admin_page/formulario_do_painel.hpp"
#include "ui/painel_admin_page/painel_admin.hpp"
#include "ui/pecas/marca_do_provedor.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace zerezi::painel_admin {

namespace secao_motores_detalhe {

using AlvoDaChave = std::pair<std::weak_ptr<Painel>, std::string>;

bool ligado(const json& motor) { return !(motor.contains("ativo") && motor["ativo"] == false); }

std::string nomeDe(const json& motor) {
  return motor.contains("nome") && !motor["nome"].is_null() ? textoDe(motor["nome"]) : "";
}

// The text the brand mark is recognised from.
std::string textoDaMarca(const json& motor) {
  std::string r;
  for (const char* k : {"provedor", "model", "tipo", "nome"}) {
    const std::string v = txt(motor, {k}, "");
    if (v.empty()) continue;
    if (!r.empty()) r += ' ';
    r += v;
  }
  return r;
}

base::Tarefa<void> editar(std::shared_ptr<Painel> p, std::optional<json> motor) {
  if (!p->aberta || !p->raiz) co_return;
  const bool novo = !motor;
  const json m = motor.value_or(json::object());
  GtkWidget* coluna = nullptr;
  GtkWidget* d = formulario::dialogo(p->raiz, "motor-editor", novo ? t("Adicionar motor") : t("Editar motor"), &coluna);
  GtkWidget* nome = formulario::linha(coluna, "motor-campo-nome", t("Nome"), txt(m, {"nome"}, ""), novo);
  GtkWidget* tipo = formulario::linha(coluna, "motor-campo-tipo", t("Tipo"), txt(m, {"tipo"}, "claude-cli"));
  GtkWidget* provedor = formulario::linha(coluna, "motor-campo-provedor", t("Provedor"), txt(m, {"provedor"}, ""));
  GtkWidget* modelo = formulario::linha(coluna, "motor-campo-modelo", t("Modelo"), txt(m, {"model"}, ""));
  GtkWidget* base = formulario::linha(coluna, "motor-campo-base", t("Endereço base"), txt(m, {"base_url"}, ""));
  GtkWidget* obs = formulario::texto(coluna, "motor-campo-obs", t("Observação"), txt(m, {"obs"}, ""), 2, 4);
  gtk_widget_show_all(d);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int resposta = co_await espera;
  if (resposta != GTK_RESPONSE_OK || !p->aberta) co_return;
  json mapa = json::object();
  const std::string nomeDigitado = base::aparar(gtk::textoDoCampo(nome));
  if (novo) mapa["nome"] = nomeDigitado;
  mapa["tipo"] = base::aparar(gtk::textoDoCampo(tipo));
  mapa["provedor"] = base::aparar(gtk::textoDoCampo(provedor));
  mapa["model"] = base::aparar(gtk::textoDoCampo(modelo));
  mapa["base_url"] = base::aparar(gtk::textoDoCampo(base));
  mapa["obs"] = base::aparar(gtk::textoDaVista(obs));
  mapa["ativo"] = novo ? true : ligado(m);
  const std::string chave = "motor:" + (novo ? nomeDigitado : nomeDe(m));
  if (novo) {
    auto acao = p->agir("add", json{{"motor", mapa}}, chave);
    co_await std::move(acao);
  } else {
    auto acao = p->agir("edit", json{{"nome", nomeDe(m)}, {"motor", mapa}}, chave);
    co_await std::move(acao);
  }
}

void abrirEditor(Painel& p, std::optional<json> motor) {
  auto eu = p.shared_from_this();
  base::disparar(editar(eu, std::move(motor)), "editar um motor");
}

GtkWidget* acoes(Painel& p, const json& motor) {
  const std::string nome = nomeDe(motor);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  if (p.ocupado == "motor:" + nome) {
    GtkWidget* giro = gtk::giroDeCarregamento(("motor-ocupado-" + nome).c_str(), t("Salvando..."));
    gtk_widget_set_size_request(giro, 18, 18);
    gtk_box_pack_start(GTK_BOX(caixa), giro, FALSE, FALSE, 0);
    return caixa;
  }
  const bool livre = p.ocupado.empty();
  std::weak_ptr<Painel> fraca = p.weak_from_this();
  if (p.pode("toggle")) {
    GtkWidget* chave = gtk_switch_new();
    gtk_widget_set_name(chave, ("motor-ligar-" + nome).c_str());
    gtk_switch_set_active(GTK_SWITCH(chave), ligado(motor));
    gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
    gtk_widget_set_sensitive(chave, livre);
    const std::string rotulo = std::string(t("Ligar ou desligar")) + " " + (nome.empty() ? "—" : nome);
    atk_object_set_name(gtk_widget_get_accessible(chave), rotulo.c_str());
    gtk_widget_set_tooltip_text(chave, t("Ligar ou desligar"));
    // The switch shows the last reply: the service flips the engine and the
    // reload shows the new state.
    g_signal_connect_data(
        chave, "state-set", G_CALLBACK(+[](GtkSwitch*, gboolean, gpointer d) -> gboolean {
          depois([alvo = *static_cast<AlvoDaChave*>(d)] {
            if (auto q = alvo.first.lock(); q && q->aberta)
              base::disparar(q->agir("toggle", json{{"nome", alvo.second}}, "motor:" + alvo.second),
                             "ligar ou desligar um motor");
          });
          return TRUE;
        }),
        new AlvoDaChave(fraca, nome), [](gpointer d, GClosure*) { delete static_cast<AlvoDaChave*>(d); },
        GConnectFlags{});
    gtk_box_pack_start(GTK_BOX(caixa), chave, FALSE, FALSE, 0);
  }
  if (p.pode("edit")) {
    GtkWidget* editar = gtk_button_new_with_label(t("Editar"));
    gtk_widget_set_name(editar, ("motor-editar-" + nome).c_str());
    gtk_widget_set_sensitive(editar, livre);
    const std::string nomeAcessivel = std::string(t("Editar")) + " · " + (nome.empty() ? "—" : nome);
    atk_object_set_name(gtk_widget_get_accessible(editar), nomeAcessivel.c_str());
    gtk::aoClicar(editar, [fraca, motor] {
      if (auto q = fraca.lock(); q && q->aberta) abrirEditor(*q, motor);
    });
    gtk_box_pack_start(GTK_BOX(caixa), editar, FALSE, FALSE, 0);
  }
  return caixa;
}

} // namespace secao_motores_detalhe

std::vector<GtkWidget*> desenharMotores(Painel& p) {
  using namespace secao_motores_detalhe;
  const auto motores = p.lista("motores");
  const auto visiveis = p.filtrar(motores);
  std::size_t ligados = 0;
  for (const json& m : motores) ligados += ligado(m);
  std::vector<GtkWidget*> vistas;
  vistas.push_back(p.contadores({{std::to_string(motores.size()), t("motores")},
                                 {std::to_string(ligados), t("ligados")},
                                 {std::to_string(visiveis.size()), t("visíveis")}}));
  if (visiveis.empty()) return vistas;
  GtkWidget* lista = linhasEditaveis(
      p, "motores-lista", visiveis,
      [&p](const json& m) {
        Linha l;
        l.leading = MarcaDoProvedor(textoDaMarca(m), nullptr, 38);
        l.titulo = txt(m, {"nome", "name"});
        l.subtitulo = txt(m, {"tipo", "provedor"}, "");
        l.mostrarPonto = true;
        l.ok = ligado(m);
        l.trailing = acoes(p, m);
        l.nome = "motor-linha-" + nomeDe(m);
        return l;
      },
      abrirEditor);
  vistas.push_back(lista);
  return vistas;
}

void adicionarMotor(Painel& p) { secao_motores_detalhe::abrirEditor(p, std::nullopt); }

} // namespace zerezi::painel_admin
