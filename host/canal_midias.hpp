#pragma once
// Channel "varnoque.zu/midias": an image onto the desktop clipboard.
#include <cstddef>
#include <utility>

typedef struct _GtkWidget GtkWidget;

namespace motor { class Valor; class RespostaPendente; }

namespace host {

constexpr std::size_t kMaximoDaImagem = 26'214'400;
constexpr int kLadoMaximo = 4096;

// The size an image of `largura` x `altura` is put on the clipboard at.
std::pair<int, int> tamanhoNaAreaDeTransferencia(int largura, int altura);

void copiarImagem(const motor::Valor& argumento, motor::RespostaPendente resposta);

// Registered in every window process, for the life of the view.
void registrarCanalMidias(GtkWidget* vista);

} // namespace host
