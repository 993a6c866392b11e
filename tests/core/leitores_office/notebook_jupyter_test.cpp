// A notebook as the file tools read it, including the fields another kind
// of value than the format's: they read as absent rather than failing the
// read with the JSON library's own error.
#include <gtest/gtest.h>

#include <string>

#include "core/documentos/notebook_jupyter.hpp"

namespace zerezi {
namespace {

TEST(NotebookJupyter, CamposDeOutroTipoSaoLidosComoAusentes) {
  const std::string texto = R"({"nbformat": 4, "nbformat_minor": 5, "metadata": {}, "cells": [
    {"cell_type": 7, "source": "x = 1", "outputs": [
      {"output_type": ["stream"], "text": "escondido"},
      {"output_type": "error", "ename": {"a": 1}, "evalue": "v"},
      {"output_type": "stream", "text": ["visto\n"]}]},
    {"cell_type": "markdown", "source": ["# T"]}]})";
  auto nb = NotebookJupyter::ler(texto);
  EXPECT_EQ(nb.renderizar(), "# Célula 1 (code)\nx = 1\n# Saída\n: v\nvisto\n\n# Célula 2 (markdown)\n# T");
  nb.substituir(1, "y = 2", std::nullopt);
  EXPECT_EQ(nb.fonteDe(1), "y = 2");
  EXPECT_EQ(NotebookJupyter::ler(nb.serializar()).quantidade(), 2);
}

} // namespace
} // namespace zerezi
