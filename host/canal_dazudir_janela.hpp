#pragma once
// Channel "zerezi/dazudir_janela": focus and pointer input of the mascot window.
#include <string>
#include <variant>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace motor { class Valor; }

namespace host {

struct RetanguloInteiro {
  int x, y, largura, altura;
  bool operator==(const RetanguloInteiro&) const = default;
};

struct ErroDeRegiao {
  std::string mensagem;
};

constexpr std::size_t kMaximoDeRetangulos = 32;
constexpr double kLimiteDaCoordenada = 8192;

// The input region a `regiaoEntrada` argument asks for, or why it is refused.
// `argumento` is null when the call carried none.
std::variant<std::vector<RetanguloInteiro>, ErroDeRegiao> lerRegiaoDeEntrada(const motor::Valor* argumento);

// Bound to the mascot window for its whole life.
void registrarCanalDazudirJanela(GtkWidget* vista, GtkWindow* janela);

// Sets the window's input shape; pointer events elsewhere pass through.
void definirRegiaoDeEntrada(GtkWindow* janela, const std::vector<RetanguloInteiro>& retangulos);

} // namespace host
