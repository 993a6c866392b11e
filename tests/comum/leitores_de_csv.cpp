#include "tests/comum/leitores_de_csv.hpp"

#include <glib.h>

#include <filesystem>

#include <nlohmann/json.hpp>

namespace teste {

namespace {

namespace fs = std::filesystem;

// Python's own reader over the bytes, plus a scan of the record ends outside
// quotes, which the reader itself would accept in any form.
constexpr const char* kLerCsv = R"PY(
import csv, io, json, sys
caminho, sep, fim = sys.argv[1], sys.argv[2], sys.argv[3]
dados = open(caminho, 'rb').read()
bom = dados.startswith(b'\xef\xbb\xbf')
if bom:
    dados = dados[3:]
texto = dados.decode('utf-8')
linhas = [l for l in csv.reader(io.StringIO(texto, newline=''), delimiter=sep, quotechar='"', strict=True)]
certos, dentro, i = True, False, 0
while i < len(texto):
    c = texto[i]
    if c == '"':
        dentro = not dentro
    elif not dentro and c in '\r\n':
        if texto.startswith(fim, i):
            i += len(fim)
            continue
        certos = False
    i += 1
certos = certos and not dentro and (texto == '' or texto.endswith(fim))
print(json.dumps({'bom': bom, 'linhas': linhas, 'fins': certos}))
)PY";

constexpr const char* kLerXlsx = R"PY(
import json, sys
from openpyxl import load_workbook
folha = load_workbook(sys.argv[1]).active
linhas = []
for linha in folha.iter_rows():
    celulas = []
    for c in linha:
        v = c.value
        texto = '' if v is None else (repr(v) if isinstance(v, float) else str(v))
        celulas.append({'valor': texto, 'formula': c.data_type == 'f' or texto.startswith('='),
                        'numero': c.data_type == 'n' and v is not None})
    linhas.append(celulas)
print(json.dumps(linhas))
)PY";

struct Saida {
  bool ok = false;
  std::string out, err;
};

Saida rodar(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint estado = 0;
  GError* erro = nullptr;
  Saida s;
  const gboolean rodou = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err,
                                      &estado, &erro);
  if (!rodou) {
    s.err = erro ? erro->message : "spawn failed";
    g_clear_error(&erro);
    return s;
  }
  s.out = out ? out : "";
  s.err = err ? err : "";
  g_free(out);
  g_free(err);
  s.ok = g_spawn_check_wait_status(estado, nullptr);
  return s;
}

} // namespace

CsvLido lerCsvComPython(const std::string& caminho, char separador, const std::string& fimDeLinha) {
  CsvLido r;
  const Saida s = rodar({"/usr/bin/python3", "-c", kLerCsv, caminho, std::string(1, separador), fimDeLinha});
  if (!s.ok) {
    r.erro = "python3: " + s.err;
    return r;
  }
  const auto j = nlohmann::json::parse(s.out, nullptr, false);
  if (!j.is_object()) {
    r.erro = "python3 printed: " + s.out;
    return r;
  }
  r.comBom = j.value("bom", false);
  r.finsCertos = j.value("fins", false);
  r.linhas = j.value("linhas", std::vector<std::vector<std::string>>{});
  return r;
}

PlanilhaLida lerCsvComLibreOffice(const std::string& caminho, char separador, int segundos) {
  PlanilhaLida r;
  gchar* p = g_dir_make_tmp("planilha-XXXXXX", nullptr);
  if (!p) {
    r.erro = "no temporary folder";
    return r;
  }
  const fs::path pasta = p;
  g_free(p);
  // Numbers are recognised as in English (1033), whatever locale the run
  // gave soffice: the files read here write a decimal point.
  const std::string filtro = "CSV:" + std::to_string(static_cast<unsigned char>(separador)) + ",34,76,1,,1033";
  const Saida conv = rodar({"/usr/bin/timeout", "-k", "10", std::to_string(segundos), "soffice", "--headless",
                            "--norestore", "-env:UserInstallation=file://" + (pasta / "perfil").string(),
                            "--infilter=" + filtro, "--convert-to", "xlsx", "--outdir", (pasta / "saida").string(),
                            caminho});
  const fs::path xlsx = pasta / "saida" / (fs::path(caminho).stem().string() + ".xlsx");
  std::error_code ec;
  if (!conv.ok || !fs::exists(xlsx, ec)) {
    r.erro = "soffice: " + conv.out + conv.err;
    fs::remove_all(pasta, ec);
    return r;
  }
  const Saida leitura = rodar({"/usr/bin/python3", "-c", kLerXlsx, xlsx.string()});
  fs::remove_all(pasta, ec);
  const auto j = leitura.ok ? nlohmann::json::parse(leitura.out, nullptr, false) : nlohmann::json();
  if (!j.is_array()) {
    r.erro = "openpyxl: " + leitura.err + leitura.out;
    return r;
  }
  for (const auto& linha : j) {
    auto& celulas = r.linhas.emplace_back();
    for (const auto& c : linha)
      celulas.push_back({c.value("valor", ""), c.value("formula", false), c.value("numero", false)});
  }
  return r;
}

} // namespace teste
