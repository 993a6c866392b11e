// A notebook as the file tools read and change it: the cell view for the
// model, edits by cell number, and the file written back in its own layout;
// nbformat itself checks what we write.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/documentos/notebook_jupyter.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/arquivos.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

// The message `f` raises; empty when it raises none.
template <typename F>
std::string notebookFalha(F&& f) {
  try {
    f();
  } catch (const ErroDeFormato& e) {
    return e.what();
  }
  return {};
}

// The output of a Python script that uses nbformat, run on `arquivo`; the
// exit code 3 when the module is missing.
std::pair<int, std::string> notebookPython(const std::string& script, const std::string& arquivo) {
  const std::string programa =
      "import sys\ntry:\n  import nbformat\nexcept ImportError:\n  sys.exit(3)\n" + script;
  std::vector<std::string> args = {"/usr/bin/python3", "-c", programa, arquivo};
  std::vector<gchar*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar* saida = nullptr;
  gchar* erros = nullptr;
  gint estado = 0;
  const bool rodou =
      g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &saida, &erros, &estado, nullptr);
  std::string texto = std::string(saida ? saida : "") + (erros ? erros : "");
  g_free(saida);
  g_free(erros);
  if (!rodou) return {-1, texto};
  return {WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, texto};
}

class NotebookComNbformat : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* p = g_dir_make_tmp("notebook-XXXXXX", nullptr);
    ASSERT_NE(p, nullptr);
    pasta = p;
    g_free(p);
    if (notebookPython("", "").first == 3) GTEST_SKIP() << "python3-nbformat (scripts/install-deps.sh) confere o notebook";
  }
  void TearDown() override { std::filesystem::remove_all(pasta); }

  // nbformat's verdict on the text: empty when it is a valid notebook.
  std::string invalido(const std::string& texto) {
    const std::string arquivo = pasta + "/n.ipynb";
    teste::escreverArquivo(arquivo, texto);
    const auto [codigo, saida] = notebookPython(
        "nb = nbformat.read(sys.argv[1], as_version=nbformat.NO_CONVERT)\nnbformat.validate(nb)\n", arquivo);
    return codigo == 0 ? std::string() : saida;
  }

  std::string pasta;
};

// What nbformat itself writes comes back byte for byte when nothing changed,
// and every edit leaves a notebook nbformat accepts.
TEST_F(NotebookComNbformat, SemMudancaVoltaIgualEEdicoesValidam) {
  const std::string arquivo = pasta + "/feito.ipynb";
  const auto [codigo, saida] = notebookPython(R"py(
from nbformat import v4
nb = v4.new_notebook()
nb.metadata["kernelspec"] = {"name": "python3", "display_name": "Python 3", "language": "python"}
nb.cells = [v4.new_markdown_cell("# Título\nçã €"), v4.new_code_cell("print(1 + 2)\n", execution_count=1,
            outputs=[v4.new_output("stream", name="stdout", text="3\n")]), v4.new_raw_cell("")]
nb.cells[1].metadata["tags"] = ["a"]
nbformat.write(nb, sys.argv[1])
)py",
                                              arquivo);
  ASSERT_EQ(codigo, 0) << saida;
  const std::string original = teste::lerArquivo(arquivo);
  auto nb = NotebookJupyter::ler(original);
  EXPECT_EQ(nb.indentacao(), " ");
  EXPECT_TRUE(nb.quebraFinal());
  EXPECT_EQ(nb.serializar(), original);

  nb.substituir(2, "x = 2", std::nullopt);
  nb.inserir(std::nullopt, "fim", std::string(" Markdown "));
  nb.inserir(1, "import os\n", std::nullopt);
  nb.substituir(4, "texto", std::string("markdown"));
  EXPECT_EQ(nb.remover(2), "# Título\nçã €");
  const std::string editado = nb.serializar();
  EXPECT_EQ(invalido(editado), "");
  const Json d = Json::parse(editado);
  ASSERT_EQ(d["cells"].size(), 4u);
  std::set<std::string> ids;
  for (const auto& c : d["cells"]) ids.insert(c.value("id", std::string()));
  EXPECT_EQ(ids.size(), 4u);
  for (const auto& id : ids)
    EXPECT_TRUE(id.size() >= 8 && id.find_first_not_of("0123456789abcdef-") == std::string::npos) << id;
  EXPECT_EQ(d["cells"][0]["source"], Json::parse(R"(["import os\n"])"));
  EXPECT_EQ(d["cells"][1]["outputs"], Json::array());
  EXPECT_TRUE(d["cells"][1]["execution_count"].is_null());
  EXPECT_EQ(d["cells"][1]["metadata"]["tags"], Json::parse(R"(["a"])"));
  // Turned into markdown, the raw cell had no outputs to lose; the keys stay in their order.
  EXPECT_FALSE(d["cells"][2].contains("outputs"));
  EXPECT_EQ(d["cells"][3]["cell_type"], "markdown");
  EXPECT_FALSE(d["cells"][3].contains("outputs"));
  EXPECT_FALSE(d["cells"][3].contains("execution_count"));
}

TEST_F(NotebookComNbformat, LayoutDoArquivoMantido) {
  const std::string duas = "{\n  \"cells\": [],\n  \"metadata\": {},\n  \"nbformat\": 4,\n  \"nbformat_minor\": 4\n}";
  EXPECT_EQ(NotebookJupyter::ler(duas).serializar(), duas);
  const std::string tab = "{\n\t\"nbformat\": 4,\n\t\"nbformat_minor\": 2,\n\t\"cells\": [\n\t\t{\n\t\t\t\"cell_type\": "
                          "\"raw\",\n\t\t\t\"metadata\": {},\n\t\t\t\"source\": []\n\t\t}\n\t],\n\t\"metadata\": {}\n}\n";
  EXPECT_EQ(NotebookJupyter::ler(tab).serializar(), tab);
  // A compact file is written out with one space.
  auto compacto = NotebookJupyter::ler(R"({"nbformat":4,"nbformat_minor":4,"metadata":{},"cells":[]})");
  compacto.inserir(1, "a\nb\n", std::nullopt);
  const std::string escrito = compacto.serializar();
  EXPECT_EQ(escrito, "{\n \"nbformat\": 4,\n \"nbformat_minor\": 4,\n \"metadata\": {},\n \"cells\": [\n  {\n"
                     "   \"cell_type\": \"code\",\n   \"metadata\": {},\n   \"source\": [\n    \"a\\n\",\n    \"b\\n\"\n"
                     "   ],\n   \"execution_count\": null,\n   \"outputs\": []\n  }\n ]\n}");
  EXPECT_EQ(invalido(escrito), "");
}

TEST(NotebookJupyter, RecusasComSuaMensagem) {
  const std::vector<std::pair<std::string, std::string>> abrir = {
      {"[1]", "O notebook não é um objeto JSON."},
      {R"({"nbformat": 3, "cells": []})", "Só edito notebooks nbformat 4 (este é 3)."},
      {R"({"nbformat": "4", "cells": []})", "Só edito notebooks nbformat 4 (este é 4)."},
      {R"({"cells": []})", "Só edito notebooks nbformat 4 (este é desconhecido)."},
      {R"({"nbformat": 4.0, "cells": {}})", "O notebook não tem a lista \"cells\"."},
  };
  for (const auto& [texto, mensagem] : abrir)
    EXPECT_EQ(notebookFalha([&] { NotebookJupyter::ler(texto); }), mensagem) << texto;
  EXPECT_TRUE(notebookFalha([] { NotebookJupyter::ler("{oops"); }).starts_with("O notebook não é um JSON válido: "));
  // Written out again it would recurse once per level.
  EXPECT_EQ(notebookFalha([] { NotebookJupyter::ler(std::string(1000, '[') + std::string(1000, ']')); }),
            "O notebook não é um JSON válido: passa de 512 níveis.");

  auto vazio = NotebookJupyter::ler(R"({"nbformat": 4, "nbformat_minor": 5, "cells": []})");
  for (auto f : {+[](NotebookJupyter& n) { n.fonteDe(1); }, +[](NotebookJupyter& n) { n.remover(1); },
                 +[](NotebookJupyter& n) { n.substituir(1, "x", std::nullopt); }})
    EXPECT_EQ(notebookFalha([&] { f(vazio); }), "O notebook não tem células.");
  vazio.inserir(1, "x", std::nullopt);
  EXPECT_EQ(vazio.quantidade(), 1);

  auto tres = NotebookJupyter::ler(R"({"nbformat": 4, "nbformat_minor": 4, "cells": [
      {"cell_type": "code", "metadata": {}, "source": "a", "outputs": [], "execution_count": null},
      {"cell_type": "markdown", "metadata": {}, "source": ["b"]}, 7]})");
  const std::string antes = tres.serializar();
  EXPECT_EQ(notebookFalha([&] { tres.inserir(5, "x", std::nullopt); }),
            "Célula 5 não existe: o notebook tem 4 (numeradas de 1 a 4).");
  EXPECT_EQ(notebookFalha([&] { tres.fonteDe(0); }), "Célula 0 não existe: o notebook tem 3 (numeradas de 1 a 3).");
  EXPECT_EQ(notebookFalha([&] { tres.remover(3); }), "A célula 3 está corrompida.");
  EXPECT_EQ(notebookFalha([&] { tres.substituir(1, "x", std::string("sql")); }),
            "Tipo de célula inválido: sql (use code ou markdown).");
  EXPECT_EQ(notebookFalha([&] { tres.inserir(1, "x", std::string(" SQL")); }),
            "Tipo de célula inválido:  SQL (use code ou markdown).");
  EXPECT_EQ(tres.serializar(), antes) << "a refused edit changes nothing";
  tres.inserir(4, "fim", std::nullopt);
  EXPECT_EQ(tres.quantidade(), 4);
  EXPECT_FALSE(Json::parse(tres.serializar())["cells"][3].contains("id")) << "minor 4 has no cell ids";
}

TEST(NotebookJupyter, LinhasDaFonte) {
  const std::vector<std::pair<std::string, Json>> casos = {
      {"", Json::array()},
      {"a\nb\n", Json::parse(R"(["a\n", "b\n"])")},
      {"a\r\nb", Json::parse(R"(["a\n", "b"])")},
      {"\n\n", Json::parse(R"(["\n", "\n"])")},
      {"só\r", Json::parse(R"(["só\r"])")},
  };
  for (const auto& [texto, linhas] : casos) {
    EXPECT_EQ(NotebookJupyter::dividirFonte(texto), linhas) << texto;
    if (texto.find('\r') == std::string::npos) {
      EXPECT_EQ(NotebookJupyter::juntarFonte(linhas), texto);
    }
  }
  EXPECT_EQ(NotebookJupyter::juntarFonte(Json::parse(R"(["a", 1, null, "b"])")), "a1b");
  EXPECT_EQ(NotebookJupyter::juntarFonte(Json()), "");
  EXPECT_EQ(NotebookJupyter::juntarFonte(Json(5)), "5");
}

TEST(NotebookJupyter, LeituraPorCelulaComResumoDasSaidas) {
  std::string dez;
  for (int i = 1; i <= 10; ++i) dez += "linha " + std::to_string(i) + "\n";
  Json nb = Json::parse(R"({"nbformat": 4, "nbformat_minor": 5, "metadata": {"language_info": {"name": "julia"}},
                            "cells": []})");
  nb["cells"] = Json::array({
      Json::parse(R"({"cell_type": "code", "execution_count": 3, "source": ["x = 1\n", "x"], "outputs": []})"),
      Json::parse(R"({"cell_type": "markdown", "source": ""})"),
      Json(42),
      Json::parse(R"({"source": "y", "outputs": [
          {"output_type": "stream", "text": "placeholder"},
          {"output_type": "stream", "name": "stderr", "text": "placeholder"},
          {"output_type": "error", "ename": "ValueError", "evalue": "ruim"},
          {"output_type": "display_data", "data": {"image/png": "iVBOR", "text/plain": ["<Figure>"]}},
          {"output_type": "execute_result", "data": {"application/json": {}}},
          {"output_type": "execute_result", "data": {"text/html": "<b>"}},
          {"output_type": "update_display_data"}, {}, "solta"]})"),
  });
  nb["cells"][3]["outputs"][0]["text"] = dez;
  nb["cells"][3]["outputs"][1]["text"] = std::string(1000, 'x');
  const std::string visto = NotebookJupyter::ler(nb.dump()).renderizar();
  EXPECT_EQ(visto, "[Notebook Jupyter com 4 célula(s), linguagem julia. Esta é uma leitura por célula, não o JSON do "
                   "arquivo: para mudar, use editar_notebook com o número da célula.]\n"
                   "\n### Célula 1 [code] (execução 3)\nx = 1\nx\n"
                   "\n### Célula 2 [markdown]\n(vazia)\n"
                   "\n### Célula 3 [corrompida]\n"
                   "\n### Célula 4 [code]\ny\n--- saídas (9) ---\n"
                   "[stream] linha 1\nlinha 2\nlinha 3\nlinha 4\nlinha 5\nlinha 6\n… (+4 linhas)\n"
                   "[stderr] " + std::string(400, 'x') + "…\n"
                   "[erro] ValueError: ruim\n"
                   "[imagem image/png] <Figure>\n"
                   "[execute_result: application/json]\n"
                   "[html]\n"
                   "[update_display_data]\n"
                   "[saída]");
  // Metadata of another kind than an object is no language, and no failure.
  const auto estranho = NotebookJupyter::ler(
      R"({"nbformat": 4, "metadata": {"kernelspec": [1], "language_info": "x"}, "cells": [
          {"cell_type": "code", "source": "a", "outputs": [{"output_type": "display_data", "data": 5}]}]})");
  EXPECT_TRUE(estranho.renderizar().starts_with("[Notebook Jupyter com 1 célula(s). Esta")) << estranho.renderizar();
  EXPECT_TRUE(estranho.renderizar().ends_with("[display_data: ]")) << estranho.renderizar();
}

} // namespace
} // namespace zerezi
