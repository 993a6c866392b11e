#pragma once
// Independent readers of the files our writers make: python-docx, openpyxl
// and LibreOffice headless, each run as a child process on a real file.
#include <glib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/documentos_office/pacote_ooxml.hpp"
#include "tests/comum/arquivos.hpp"

namespace escrita_office {

struct Saida {
  int codigo = -1;
  std::string texto; // standard output, and standard error after a failure
};

inline Saida rodar(const std::vector<std::string>& argv) {
  std::vector<char*> a;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint estado = 0;
  GError* erro = nullptr;
  Saida r;
  if (!g_spawn_sync(nullptr, a.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &estado, &erro)) {
    r.texto = erro->message;
    g_error_free(erro);
    return r;
  }
  r.codigo = g_spawn_check_wait_status(estado, nullptr) ? 0 : 1;
  r.texto = std::string(out ? out : "") + (r.codigo ? std::string(err ? err : "") : "");
  g_free(out);
  g_free(err);
  return r;
}

inline bool temModulo(const char* modulo) {
  return rodar({"/usr/bin/python3", "-c", std::string("import ") + modulo}).codigo == 0;
}

// What a Python script prints as JSON, given the arguments after it.
inline nlohmann::json python(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  const Saida s = rodar(argv);
  EXPECT_EQ(s.codigo, 0) << s.texto;
  if (s.codigo != 0) return nullptr;
  return nlohmann::json::parse(s.texto);
}

// A temporary folder per test, with the bytes of a file written into it and
// LibreOffice's conversions beside them.
class PastaDeTrabalho : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* p = g_dir_make_tmp("escrita-office-XXXXXX", nullptr);
    ASSERT_NE(p, nullptr);
    pasta = p;
    g_free(p);
  }
  void TearDown() override { std::filesystem::remove_all(pasta); }

  std::string gravar(const std::string& nome, const std::string& bytes) {
    const std::string caminho = pasta + "/" + nome;
    teste::escreverArquivo(caminho, bytes);
    return caminho;
  }

  // The file converted by LibreOffice into `formato`, its path; empty when
  // the conversion failed.
  std::string converter(const std::string& arquivo, const std::string& formato, const std::string& filtroDeEntrada = {}) {
    const std::string saida = pasta + "/lo-" + formato;
    std::filesystem::create_directories(saida);
    // In the C locale: the files written back are compared with a decimal point.
    std::vector<std::string> argv{"/usr/bin/env", "LC_ALL=C", "timeout", "180", "soffice",
                                  "-env:UserInstallation=file://" + pasta + "/lo-perfil", "--headless"};
    if (!filtroDeEntrada.empty()) argv.push_back("--infilter=" + filtroDeEntrada);
    for (const std::string& a : {std::string("--convert-to"), formato, std::string("--outdir"), saida, arquivo})
      argv.push_back(a);
    const Saida s = rodar(argv);
    const std::string feito =
        saida + "/" + std::filesystem::path(arquivo).stem().string() + "." + formato.substr(0, formato.find(':'));
    EXPECT_TRUE(s.codigo == 0 && std::filesystem::exists(feito)) << s.texto;
    return std::filesystem::exists(feito) ? feito : std::string();
  }

  std::string pasta;
};

inline bool temLibreOffice() {
  gchar* p = g_find_program_in_path("soffice");
  const bool tem = p != nullptr;
  g_free(p);
  return tem;
}

// A package of the given parts, in that order.
inline std::string pacote(const std::vector<std::pair<std::string, std::string>>& partes) {
  zerezi::ooxml::Pacote p;
  for (const auto& [nome, conteudo] : partes) p.por(nome, conteudo);
  return p.gravar();
}

inline std::string parte(const std::string& bytes, const std::string& nome) {
  return zerezi::ooxml::Pacote::ler(bytes).parte(nome);
}

// The message of the failure `f` raises; empty when it raises none.
template <typename F>
std::string falha(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

} // namespace escrita_office
