#include "tests/core/automacoes/apoio.hpp"

#include <glib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/tarefa.hpp"
#include "data/log_local.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "tests/comum/arquivos.hpp"

namespace fs = std::filesystem;

namespace teste {

std::int64_t horaLocal(int ano, int mes, int dia, int hora, int minuto) {
  std::tm t{};
  t.tm_year = ano - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = dia;
  t.tm_hour = hora;
  t.tm_min = minuto;
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t)) * 1000;
}

int horaDoRelogio(std::int64_t ms) {
  const std::time_t s = static_cast<std::time_t>(ms / 1000);
  std::tm t{};
  localtime_r(&s, &t);
  return t.tm_hour;
}

void ComAutomacoes::SetUp() {
  gchar* p = g_dir_make_tmp("automacoes-XXXXXX", nullptr);
  ASSERT_NE(p, nullptr);
  raiz = p;
  g_free(p);
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  zerezi::Automacoes::definirPastaParaTestes(std::nullopt);
  loja.agora = [this] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(agora)); };
  loja.executor = [this](const zerezi::Automacao& a) -> base::Tarefa<std::string> {
    pedidos.push_back(a);
    co_return "tarefa-" + std::to_string(pedidos.size());
  };
  loja.sincronizarConta = [this] { ++sincronias; };
  loja.adicionarOuvinte([this] { ++notificacoes; });
}

void ComAutomacoes::TearDown() {
  base::rodar(loja.encerrar());
  base::rodar(zerezi::LogLocal::instance().esvaziar());
  g_unsetenv("XDG_DATA_HOME");
  std::error_code ec;
  fs::remove_all(raiz, ec);
}

std::string ComAutomacoes::pastaDoArquivo() const { return fs::path(arquivo()).parent_path().string(); }

void ComAutomacoes::gravarArquivo(const std::vector<nlohmann::json>& registros) {
  fs::create_directories(pastaDoArquivo());
  nlohmann::json raizDoArquivo = {{"versao", 1}, {"automacoes", registros}, {"apagadas", nlohmann::json::object()}};
  escreverArquivo(arquivo(), raizDoArquivo.dump());
}

nlohmann::json ComAutomacoes::lerArquivo() const { return nlohmann::json::parse(teste::lerArquivo(arquivo())); }

std::vector<nlohmann::json> ComAutomacoes::eventosDoLog(const std::string& nome) {
  base::rodar(zerezi::LogLocal::instance().esvaziar());
  std::vector<nlohmann::json> r;
  std::ifstream f(plataforma::pastaDeSuporteDoAplicativo() + "/logs/zerezi.jsonl");
  for (std::string linha; std::getline(f, linha);) {
    auto j = nlohmann::json::parse(linha, nullptr, false);
    if (j.is_object() && j.value("evento", "") == nome) r.push_back(j);
  }
  return r;
}

} // namespace teste
