#include "host/canal_dazudir_janela.hpp"

#include <gtk/gtk.h>

#include <cmath>

#include "host/anexo.hpp"
#include "motor/canal.hpp"
#include "motor/vista.hpp"

namespace host {
namespace {

const char* const kRegiaoInvalida = "Invalid input region";
const char* const kRetanguloInvalido = "Invalid input rectangle";

bool lerNumero(const motor::Valor& item, const char* chave, double& saida) {
  const motor::Valor* v = item.em(chave);
  if (!v || !v->eNumero()) return false;
  saida = v->numero();
  return std::isfinite(saida) && saida >= -kLimiteDaCoordenada && saida <= kLimiteDaCoordenada;
}

struct EstadoDoCanal {
  std::unique_ptr<motor::CanalDeMetodo> canal;
  GtkWindow* janela;
};

void semFoco(GtkWindow* janela) {
  gtk_window_set_accept_focus(janela, FALSE);
  gtk_window_set_focus_on_map(janela, FALSE);
}

} // namespace

std::variant<std::vector<RetanguloInteiro>, ErroDeRegiao> lerRegiaoDeEntrada(const motor::Valor* argumento) {
  if (!argumento || !argumento->eMapa()) return ErroDeRegiao{kRegiaoInvalida};
  const motor::Valor* rects = argumento->em("rects");
  if (!rects || !rects->eLista() || rects->lista().size() > kMaximoDeRetangulos)
    return ErroDeRegiao{kRegiaoInvalida};
  std::vector<RetanguloInteiro> saida;
  for (const auto& item : rects->lista()) {
    double x, y, w, h;
    if (!item.eMapa() || !lerNumero(item, "x", x) || !lerNumero(item, "y", y) || !lerNumero(item, "width", w) ||
        !lerNumero(item, "height", h) || w <= 0 || h <= 0)
      return ErroDeRegiao{kRetanguloInvalido};
    int esquerda = static_cast<int>(std::floor(x));
    int topo = static_cast<int>(std::floor(y));
    int direita = static_cast<int>(std::ceil(x + w));
    int base = static_cast<int>(std::ceil(y + h));
    saida.push_back({esquerda, topo, direita - esquerda, base - topo});
  }
  return saida;
}

void definirRegiaoDeEntrada(GtkWindow* janela, const std::vector<RetanguloInteiro>& retangulos) {
  if (!gtk_widget_get_window(GTK_WIDGET(janela))) return;
  cairo_region_t* regiao = cairo_region_create();
  for (const auto& r : retangulos) {
    cairo_rectangle_int_t c{r.x, r.y, r.largura, r.altura};
    cairo_region_union_rectangle(regiao, &c);
  }
  // Through the widget, so GTK re-applies it whenever it redoes the shape.
  gtk_widget_input_shape_combine_region(GTK_WIDGET(janela), regiao);
  cairo_region_destroy(regiao);
}

void registrarCanalDazudirJanela(GtkWidget* vista, GtkWindow* janela) {
  auto estado = std::make_unique<EstadoDoCanal>();
  estado->janela = janela;
  estado->canal = std::make_unique<motor::CanalDeMetodo>(motor::vista::mensageiro(vista), "zerezi/dazudir_janela");
  // The state lives on the window, so the handler never outlives it.
  estado->canal->definirTratador([janela](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (c.metodo == "transparencia") {
      semFoco(janela);
      r.sucesso();
    } else if (c.metodo == "mostrarSemFoco") {
      semFoco(janela);
      gtk_widget_show(GTK_WIDGET(janela));
      r.sucesso();
    } else if (c.metodo == "regiaoEntrada") {
      auto lida = lerRegiaoDeEntrada(c.argumento.nulo() ? nullptr : &c.argumento);
      if (auto* erro = std::get_if<ErroDeRegiao>(&lida)) {
        r.erro("regiao_invalida", erro->mensagem);
        return;
      }
      definirRegiaoDeEntrada(janela, std::get<std::vector<RetanguloInteiro>>(lida));
      r.sucesso();
    } else {
      r.naoImplementado();
    }
  });
  anexar(G_OBJECT(janela), "zerezi-dazudir-janela", std::move(estado));
}

} // namespace host
