#!/usr/bin/env python3
"""Writes branches.csv, the sample branch directory of the build, and the
same branches as the industry's tab-delimited directory file in its 96-field
layout (directory_96.txt, with a header line) and its older 82-field layout
(directory_82.txt, no header, CR LF line breaks).

The banks are fictional; the towns, postcode areas and dialling codes are
real.  The output is the same on every run (a fixed seed, no clock), so the
files in the repository can always be made again:

    python3 data/sample/make_branches.py            # writes all three beside this script
    python3 data/sample/make_branches.py -o FILE --directory FILE --directory82 FILE

Columns and their rules: tools/qevbuild/README.md; the directory fields are
placed by data/reference/directory_layout.tsv, the table qevbuild reads them
with.
"""

import argparse
import csv
import os
import random

COLUMNS = [
    "SortCode", "BankBIC", "BranchBIC", "SubBranchSuffix", "ShortBranchTitle", "CentralBankCountryCode",
    "SupervisoryBody", "DeletedDate", "BranchTypeIndicator", "MainBranchSortCode", "MajorLocationName",
    "MinorLocationName", "BranchName", "BranchName2", "FullBranchTitle", "OwnerBankShortName",
    "OwnerBankFullName", "OwnerBankCode", "Property", "Street", "Locality", "Town", "County", "Postcode",
    "STDCode", "Phone", "FaxSTDCode", "Fax", "StdCode2", "Phone2",
    "BACSStatus", "BACSLastChange", "BACSClosedClearing", "BACSRedirectedFromFlag", "BACSRedirectedToSortCode",
    "BACSSettlementBankCode", "BACSSettlementBankShortName", "BACSSettlementBankFullName",
    "BACSSettlementSection", "BACSSettlementSubSection", "BACSHandlingBankCode", "BACSHandlingBankShortName",
    "BACSHandlingBankFullName", "BACSHandlingBankStream", "BACSAccountNumberedFlag", "BACSDDIVoucherFlag",
    "BACSAllowedDirectDebits", "BACSAllowedBankGiroCredits", "BACSAllowedBuildingSocietyCredits",
    "BACSAllowedDividendInterestPayments", "BACSAllowedDirectDebitInstructions", "BACSAllowedUnpaidChequeClaims",
    "CHAPSPStatus", "CHAPSPLastChange", "CHAPSPClosedClearing", "CHAPSPSettlementBankCode",
    "CHAPSPSettlementBankShortName", "CHAPSPSettlementBankFullName", "CHAPSEStatus", "CHAPSELastChange",
    "CHAPSEClosedClearing", "CHAPSEEuroRoutingBICBank", "CHAPSEEuroRoutingBICBranch", "CHAPSESettlementBankCode",
    "CHAPSESettlementBankShortName", "CHAPSESettlementBankFullName", "CHAPSEReturnIndicator",
    "CCCCStatus", "CCCCLastChange", "CCCCClosedClearing", "CCCCSettlementBankCode", "CCCCSettlementBankShortName",
    "CCCCSettlementBankFullName", "CCCCDebitAgencySortCode", "CCCCReturnIndicator", "CCCCGBNIIndicator",
    "FPSStatus", "FPSLastChange", "FPSClosedClearing", "FPSRedirectedFromFlag", "FPSRedirectToSortCode",
    "FPSSettlementBankConnection", "FPSSettlementBank", "FPSSettlementBankShortName", "FPSSettlementBankFullName",
    "FPSHandlingBankConnection", "FPSHandlingBank", "FPSHandlingBankShortName", "FPSHandlingBankFullName",
    "FPSAccountNumberedFlag", "FPSAgencyType",
]

# Towns: name, postcode districts, dialling code, county.  Districts and
# codes are real; the county is the postal county.
GB_TOWNS = [
    ("Leeds", ["LS1", "LS2", "LS6", "LS11"], "0113", "West Yorkshire"),
    ("Sheffield", ["S1", "S2", "S10", "S11"], "0114", "South Yorkshire"),
    ("Nottingham", ["NG1", "NG2", "NG7"], "0115", "Nottinghamshire"),
    ("Leicester", ["LE1", "LE2", "LE4"], "0116", "Leicestershire"),
    ("Bristol", ["BS1", "BS2", "BS8"], "0117", "Avon"),
    ("Reading", ["RG1", "RG2", "RG30"], "0118", "Berkshire"),
    ("Birmingham", ["B1", "B2", "B3", "B15"], "0121", "West Midlands"),
    ("Edinburgh", ["EH1", "EH2", "EH3", "EH10"], "0131", "Midlothian"),
    ("Glasgow", ["G1", "G2", "G12", "G41"], "0141", "Lanarkshire"),
    ("Liverpool", ["L1", "L2", "L3", "L18"], "0151", "Merseyside"),
    ("Manchester", ["M1", "M2", "M3", "M20"], "0161", "Greater Manchester"),
    ("Newcastle upon Tyne", ["NE1", "NE2", "NE3"], "0191", "Tyne and Wear"),
    ("Sunderland", ["SR1", "SR2"], "0191", "Tyne and Wear"),
    ("Durham", ["DH1"], "0191", "County Durham"),
    ("London", ["EC2V", "EC3M", "WC1B", "WC2H", "W1D", "SW1A", "SE1", "N1", "E14", "NW1"], "020", ""),
    ("Cardiff", ["CF10", "CF11", "CF14"], "029", "South Glamorgan"),
    ("Coventry", ["CV1", "CV2"], "024", "West Midlands"),
    ("Southampton", ["SO14", "SO15"], "023", "Hampshire"),
    ("Portsmouth", ["PO1", "PO2"], "023", "Hampshire"),
    ("Aberdeen", ["AB10", "AB11", "AB25"], "01224", "Aberdeenshire"),
    ("St Albans", ["AL1", "AL3"], "01727", "Hertfordshire"),
    ("Bath", ["BA1", "BA2"], "01225", "Somerset"),
    ("Blackburn", ["BB1", "BB2"], "01254", "Lancashire"),
    ("Bradford", ["BD1", "BD8"], "01274", "West Yorkshire"),
    ("Bournemouth", ["BH1", "BH8"], "01202", "Dorset"),
    ("Bolton", ["BL1", "BL3"], "01204", "Greater Manchester"),
    ("Brighton", ["BN1", "BN2"], "01273", "East Sussex"),
    ("Carlisle", ["CA1", "CA2"], "01228", "Cumbria"),
    ("Cambridge", ["CB1", "CB2"], "01223", "Cambridgeshire"),
    ("Chester", ["CH1", "CH2"], "01244", "Cheshire"),
    ("Chelmsford", ["CM1", "CM2"], "01245", "Essex"),
    ("Colchester", ["CO1", "CO2"], "01206", "Essex"),
    ("Canterbury", ["CT1", "CT2"], "01227", "Kent"),
    ("Crewe", ["CW1", "CW2"], "01270", "Cheshire"),
    ("Dundee", ["DD1", "DD2"], "01382", "Angus"),
    ("Derby", ["DE1", "DE22"], "01332", "Derbyshire"),
    ("Dumfries", ["DG1", "DG2"], "01387", "Dumfriesshire"),
    ("Darlington", ["DL1", "DL3"], "01325", "County Durham"),
    ("Doncaster", ["DN1", "DN4"], "01302", "South Yorkshire"),
    ("Dorchester", ["DT1"], "01305", "Dorset"),
    ("Exeter", ["EX1", "EX4"], "01392", "Devon"),
    ("Falkirk", ["FK1", "FK2"], "01324", "Stirlingshire"),
    ("Blackpool", ["FY1", "FY4"], "01253", "Lancashire"),
    ("Gloucester", ["GL1", "GL2"], "01452", "Gloucestershire"),
    ("Guildford", ["GU1", "GU2"], "01483", "Surrey"),
    ("Huddersfield", ["HD1", "HD2"], "01484", "West Yorkshire"),
    ("Harrogate", ["HG1", "HG2"], "01423", "North Yorkshire"),
    ("Hereford", ["HR1", "HR4"], "01432", "Herefordshire"),
    ("Hull", ["HU1", "HU2"], "01482", "East Yorkshire"),
    ("Halifax", ["HX1", "HX3"], "01422", "West Yorkshire"),
    ("Ipswich", ["IP1", "IP4"], "01473", "Suffolk"),
    ("Inverness", ["IV1", "IV2"], "01463", "Inverness-shire"),
    ("Kilmarnock", ["KA1", "KA3"], "01563", "Ayrshire"),
    ("Kirkcaldy", ["KY1", "KY2"], "01592", "Fife"),
    ("Lancaster", ["LA1"], "01524", "Lancashire"),
    ("Lincoln", ["LN1", "LN2"], "01522", "Lincolnshire"),
    ("Luton", ["LU1", "LU2"], "01582", "Bedfordshire"),
    ("Milton Keynes", ["MK9", "MK10"], "01908", "Buckinghamshire"),
    ("Motherwell", ["ML1"], "01698", "Lanarkshire"),
    ("Northampton", ["NN1", "NN3"], "01604", "Northamptonshire"),
    ("Newport", ["NP20", "NP19"], "01633", "Gwent"),
    ("Norwich", ["NR1", "NR2"], "01603", "Norfolk"),
    ("Oxford", ["OX1", "OX2", "OX4"], "01865", "Oxfordshire"),
    ("Peterborough", ["PE1", "PE2"], "01733", "Cambridgeshire"),
    ("Perth", ["PH1", "PH2"], "01738", "Perthshire"),
    ("Plymouth", ["PL1", "PL4"], "01752", "Devon"),
    ("Preston", ["PR1", "PR2"], "01772", "Lancashire"),
    ("Redhill", ["RH1"], "01737", "Surrey"),
    ("Romford", ["RM1", "RM7"], "01708", "Essex"),
    ("Swansea", ["SA1", "SA2"], "01792", "West Glamorgan"),
    ("Stevenage", ["SG1", "SG2"], "01438", "Hertfordshire"),
    ("Slough", ["SL1", "SL2"], "01753", "Berkshire"),
    ("Swindon", ["SN1", "SN2"], "01793", "Wiltshire"),
    ("Salisbury", ["SP1", "SP2"], "01722", "Wiltshire"),
    ("Southend-on-Sea", ["SS1", "SS2"], "01702", "Essex"),
    ("Stoke-on-Trent", ["ST1", "ST4"], "01782", "Staffordshire"),
    ("Shrewsbury", ["SY1", "SY3"], "01743", "Shropshire"),
    ("Taunton", ["TA1", "TA2"], "01823", "Somerset"),
    ("Galashiels", ["TD1"], "01896", "Selkirkshire"),
    ("Telford", ["TF1", "TF3"], "01952", "Shropshire"),
    ("Torquay", ["TQ1", "TQ2"], "01803", "Devon"),
    ("Truro", ["TR1"], "01872", "Cornwall"),
    ("Middlesbrough", ["TS1", "TS5"], "01642", "Cleveland"),
    ("Uxbridge", ["UB8"], "01895", "Middlesex"),
    ("Warrington", ["WA1", "WA2"], "01925", "Cheshire"),
    ("Watford", ["WD17", "WD18"], "01923", "Hertfordshire"),
    ("Wakefield", ["WF1", "WF2"], "01924", "West Yorkshire"),
    ("Wigan", ["WN1", "WN3"], "01942", "Lancashire"),
    ("Worcester", ["WR1", "WR5"], "01905", "Worcestershire"),
    ("Walsall", ["WS1", "WS2"], "01922", "West Midlands"),
    ("Wolverhampton", ["WV1", "WV3"], "01902", "West Midlands"),
    ("York", ["YO1", "YO10"], "01904", "North Yorkshire"),
    ("Stornoway", ["HS1"], "01851", "Isle of Lewis"),
    ("Kirkwall", ["KW15"], "01856", "Orkney"),
    ("Llandudno", ["LL30"], "01492", "Conwy"),
]
NI_TOWNS = [
    ("Belfast", ["BT1", "BT2", "BT7", "BT9"], "028", "County Antrim"),
    ("Lisburn", ["BT27", "BT28"], "028", "County Antrim"),
    ("Newry", ["BT34", "BT35"], "028", "County Down"),
    ("Armagh", ["BT60", "BT61"], "028", "County Armagh"),
    ("Omagh", ["BT78", "BT79"], "028", "County Tyrone"),
    ("Enniskillen", ["BT74"], "028", "County Fermanagh"),
    ("Londonderry", ["BT47", "BT48"], "028", "County Londonderry"),
    ("Coleraine", ["BT51", "BT52"], "028", "County Londonderry"),
]
CROWN_TOWNS = [
    ("St Helier", ["JE2"], "01534", "Jersey"),
    ("St Peter Port", ["GY1"], "01481", "Guernsey"),
    ("Douglas", ["IM1", "IM2"], "01624", "Isle of Man"),
]
# Irish towns: name, dialling code, county.  Irish addresses here carry no
# postcode.
IE_TOWNS = [
    ("Dublin", "01", "Co. Dublin"), ("Cork", "021", "Co. Cork"), ("Galway", "091", "Co. Galway"),
    ("Limerick", "061", "Co. Limerick"), ("Waterford", "051", "Co. Waterford"),
    ("Kilkenny", "056", "Co. Kilkenny"), ("Sligo", "071", "Co. Sligo"), ("Athlone", "090", "Co. Westmeath"),
    ("Dundalk", "042", "Co. Louth"), ("Drogheda", "041", "Co. Louth"), ("Tralee", "066", "Co. Kerry"),
    ("Ennis", "065", "Co. Clare"), ("Wexford", "053", "Co. Wexford"),
]
DUBLIN_DISTRICTS = ["Dublin 1", "Dublin 2", "Dublin 4", "Dublin 6", "Dublin 8", "Dublin 15"]

# Numbers set aside for drama, where the code has such a range: the first
# digits of the local number.
DRAMA_PREFIX = {
    "0113": "4960", "0114": "4960", "0115": "4960", "0116": "4960", "0117": "4960", "0118": "4960",
    "0121": "4960", "0131": "4960", "0141": "4960", "0151": "4960", "0161": "4960", "0191": "4980",
    "020": "79460", "028": "96496", "029": "20180",
}

STREETS = ["High Street", "Market Place", "Station Road", "Church Street", "Bridge Street", "King Street",
           "Queen Street", "The Parade", "Victoria Road", "Market Street", "George Street", "North Street",
           "Castle Street", "Park Road", "London Road", "Broad Street", "Commercial Street", "The Square",
           "Mill Lane", "Westgate", "Eastgate", "St Mary's Street", "Albert Road", "Union Street"]
PROPERTIES = ["", "", "", "Bank House", "Exchange Buildings", "Victoria House", "Central Chambers",
              "Unit 4, Riverside Centre", "The Arcade", "Crown House", "Lloyd Court"]
LOCALITIES = ["", "", "", "", "Town Centre", "City Centre", "Retail Park", "Business Park", "Old Town"]
INWARD_LETTERS = "ABDEFGHJLNPQRSTUWXYZ"


class Bank:
    def __init__(self, code, full, short, bic, ranges, kind, settles=None, fps_settles=None):
        self.code = code            # owning bank code, four digits
        self.full = full
        self.short = short
        self.bic = bic              # bank part of the BIC (fictional: location ends in 0)
        self.ranges = ranges        # sort-code blocks (first four digits) its branches take
        self.kind = kind            # "bank", "society", "agency", "irish"
        self.settles = settles or code           # BACS, CHAPS and CCCC settlement and handling
        self.fps_settles = fps_settles or self.settles


BANKS = {
    "north": Bank("0101", "Northern Example Bank PLC", "Northern Example", "NXEBGB20",
                  ["4001", "4005", "4011", "4023", "4047", "2009", "2029", "2030"], "bank"),
    "west": Bank("0210", "Western Sample Bank Limited", "Western Sample", "WXSBGB20",
                 ["3090", "3091", "7727", "1187", "1079", "3095"], "bank"),
    "east": Bank("0350", "Eastern Demo Bank PLC", "Eastern Demo", "EXDBGB20",
                 ["6001", "6006", "6012", "1800", "1250", "6040"], "bank"),
    "highland": Bank("0480", "Highland Test Bank PLC", "Highland Test", "HXTBGB20",
                     ["8000", "8010", "8200", "8279", "8271", "8714", "8724", "9500"], "bank"),
    "emerald": Bank("0620", "Emerald Example Bank", "Emerald Example", "EXEBIE20",
                    ["9001", "9011", "9380", "9999"], "irish"),
    "vale": Bank("0730", "Vale Demo Bank PLC", "Vale Demo", "VXDBGB20",
                 ["0899", "0860", "0960", "0901"], "bank"),
    "thames": Bank("0860", "Thames Sample Bank PLC", "Thames Sample", "TXSBGB20",
                   ["1600", "1610", "1650"], "bank"),
    "midshire": Bank("1870", "Midshire Example Building Society", "Midshire Example", "MXEBGB20",
                     ["0701", "0744"], "society", settles="0350"),
    "pennine": Bank("1920", "Pennine Sample Building Society", "Pennine Sample", "PXSBGB20",
                    ["1340"], "society", settles="0101"),
    "coastal": Bank("1950", "Coastal Demo Building Society", "Coastal Demo", "CXDBGB20",
                    ["0530"], "society", settles="0210"),
    "harbour": Bank("2450", "Harbour Example Bank Limited", "Harbour Example", "HXEBGB20",
                    ["2305"], "agency", settles="0101"),
    # Settled through a Faster Payments member that has no branch here, so
    # its names are not in the directory.
    "meridian": Bank("2610", "Meridian Sample Bank Limited", "Meridian Sample", "MXSBGB20",
                     ["0400"], "agency", settles="0210", fps_settles="0990"),
}
BY_CODE = {b.code: b for b in BANKS.values()}

# How many branches each bank has (the fixed ones below included).
COUNTS = {"north": 84, "west": 64, "east": 54, "highland": 50, "emerald": 24, "vale": 30, "thames": 34,
          "midshire": 14, "pennine": 12, "coastal": 10, "harbour": 10, "meridian": 10}

# Sort codes that must have a branch: the sixteen test sort codes and those
# the account-validation tests use.
FIXED = {
    "north": ["200915", "202959", "203099"],
    "west": ["309070", "772798", "118765", "107999"],
    "east": ["180002", "125012"],
    "highland": ["820000", "827999", "827101", "871427", "872427"],
    "emerald": ["938063", "999999"],
    "vale": ["089999", "086090", "096090"],
    "midshire": ["070116", "074456"],
    "pennine": ["134020"],
}


# Extra branches copied from the branch of the sort code on the left.
EXTRA_COPIES = {"938063": ["938600", "938611"]}


class Rng:
    """random.Random's basic generator only, so that the output does not
    depend on how a Python version implements choice() or randint()."""

    def __init__(self, seed):
        self.r = random.Random(seed)

    def below(self, n):
        return int(self.r.random() * n)

    def pick(self, seq):
        return seq[self.below(len(seq))]

    def chance(self, p):
        return self.r.random() < p

    def digits(self, n):
        return "".join(str(self.below(10)) for _ in range(n))


def clip(text, limit):
    """Cuts a text at a word boundary to fewer than `limit` characters (a
    text of exactly the field's capacity may end on a byte the reader takes
    for padding)."""
    if len(text) < limit:
        return text
    cut = text[: limit - 1]
    return cut[: cut.rfind(" ")] if " " in cut else cut


def date(rng, first_year, last_year):
    y = first_year + rng.below(last_year - first_year + 1)
    m = 1 + rng.below(12)
    d = 1 + rng.below(28)
    return "%02d/%02d/%04d" % (d, m, y)


def local_number(rng, code):
    length = {3: 8, 4: 7, 5: 6}.get(len(code), 7)
    prefix = DRAMA_PREFIX.get(code, str(2 + rng.below(7)))
    return prefix + rng.digits(length - len(prefix))


def postcode(rng, districts):
    return "%s %d%s%s" % (rng.pick(districts), 1 + rng.below(9), rng.pick(INWARD_LETTERS), rng.pick(INWARD_LETTERS))


def allocate_sort_codes(rng, bank, count, taken):
    codes = list(FIXED.get(bank, []))
    for c in codes:
        taken.add(c)
    blocks = BANKS[bank].ranges
    i = 0
    while len(codes) < count:
        block = blocks[i % len(blocks)]
        i += 1
        for _ in range(50):
            sc = block + "%02d" % (1 + rng.below(98))
            if sc not in taken:
                taken.add(sc)
                codes.append(sc)
                break
    return sorted(codes)


def bank_names(code):
    """The names a settlement or handling bank code is shown with: those of
    its owning bank, or none when it owns no branch in the directory."""
    owner = BY_CODE.get(code)
    return (owner.short, owner.full) if owner else ("", "")


def towns_for(bank):
    b = BANKS[bank]
    if b.kind == "irish":
        return None
    if bank == "highland":
        scottish = [t for t in GB_TOWNS if t[3] in ("Midlothian", "Lanarkshire", "Aberdeenshire", "Angus",
                                                    "Dumfriesshire", "Stirlingshire", "Inverness-shire",
                                                    "Ayrshire", "Fife", "Perthshire", "Selkirkshire",
                                                    "Isle of Lewis", "Orkney")]
        return scottish + NI_TOWNS
    if bank == "north":
        return GB_TOWNS + CROWN_TOWNS
    return GB_TOWNS


def make_branch(rng, bank_key, sort_code, suffix=0, place=None):
    """A branch of a bank; `place` (a town of the tables above) puts it in
    the town of another branch."""
    b = BANKS[bank_key]
    row = dict.fromkeys(COLUMNS, "")
    irish = b.kind == "irish"
    if irish:
        place = place or rng.pick(IE_TOWNS)
        town, code, county = place
        districts = None
        locality = rng.pick(DUBLIN_DISTRICTS) if town == "Dublin" else ""
    else:
        place = place or rng.pick(towns_for(bank_key))
        town, districts, code, county = place
        locality = rng.pick(LOCALITIES)
    row["_place"] = place
    street = rng.pick(STREETS)
    number = str(1 + rng.below(180))
    branch = "%s %s" % (town, street) if rng.chance(0.5) else town

    row["SortCode"] = sort_code
    row["BankBIC"] = b.bic
    row["BranchBIC"] = "XXX" if suffix == 0 and rng.chance(0.6) else "".join(c for c in town.upper() if c.isalpha())[:3]
    row["SubBranchSuffix"] = "%02d" % suffix
    row["ShortBranchTitle"] = clip(branch, 27)
    row["CentralBankCountryCode"] = "IE" if irish else "GB"
    row["SupervisoryBody"] = {"society": "B", "irish": "C"}.get(b.kind, "A")
    row["BranchTypeIndicator"] = "S" if suffix else "M"
    row["MajorLocationName"] = clip(town, 30)
    row["MinorLocationName"] = clip(locality or street, 30)
    row["BranchName"] = clip(branch, 35)
    if rng.chance(0.15):
        row["BranchName2"] = rng.pick(["Business Centre", "Private Banking", "Corporate Office", "Mortgage Centre"])
    row["FullBranchTitle"] = clip("%s, %s" % (b.full, branch), 105)
    row["OwnerBankShortName"] = b.short
    row["OwnerBankFullName"] = b.full
    row["OwnerBankCode"] = b.code
    row["Property"] = rng.pick(PROPERTIES)
    row["Street"] = "%s %s" % (number, street)
    row["Locality"] = locality
    row["Town"] = town
    row["County"] = county
    row["Postcode"] = postcode(rng, districts) if districts else ""
    row["STDCode"] = code
    row["Phone"] = str(2 + rng.below(8)) + rng.digits(6) if irish else local_number(rng, code)
    if not irish and rng.chance(0.3):
        row["StdCode2"] = code
        row["Phone2"] = local_number(rng, code)

    # BACS
    row["BACSStatus"] = {"irish": "I", "society": "A", "agency": "A"}.get(b.kind, "M")
    row["BACSLastChange"] = date(rng, 2012, 2024)
    settles = b.settles
    row["BACSSettlementBankCode"] = settles
    row["BACSSettlementBankShortName"], row["BACSSettlementBankFullName"] = bank_names(settles)
    row["BACSHandlingBankCode"] = settles
    row["BACSHandlingBankShortName"], row["BACSHandlingBankFullName"] = bank_names(settles)
    if irish:
        # An Irish branch keeps its fax in the settlement section fields.
        if rng.chance(0.85):
            row["FaxSTDCode"] = code
            row["Fax"] = str(2 + rng.below(8)) + rng.digits(6 if code == "01" else 5)
    elif rng.chance(0.7):
        row["BACSSettlementSection"] = "%02d" % (1 + rng.below(9))
        row["BACSSettlementSubSection"] = "%02d" % rng.below(20)
    if rng.chance(0.6):
        row["BACSHandlingBankStream"] = "%02d" % (1 + rng.below(4))
    row["BACSAccountNumberedFlag"] = "0" if b.kind == "society" and rng.chance(0.5) else "1"
    row["BACSDDIVoucherFlag"] = "1" if rng.chance(0.2) else "0"
    allowed = {"bank": "111111", "agency": "111101", "society": "001111", "irish": "110000"}[b.kind]
    for name, flag in zip(["BACSAllowedDirectDebits", "BACSAllowedBankGiroCredits",
                           "BACSAllowedBuildingSocietyCredits", "BACSAllowedDividendInterestPayments",
                           "BACSAllowedDirectDebitInstructions", "BACSAllowedUnpaidChequeClaims"], allowed):
        row[name] = flag

    # CHAPS
    chaps_code = settles[1:]  # three digits
    if b.kind == "society":
        row["CHAPSPStatus"] = "N"
    else:
        row["CHAPSPStatus"] = "D" if settles == b.code and suffix == 0 else "I"
        row["CHAPSPLastChange"] = date(rng, 2010, 2024)
        row["CHAPSPSettlementBankCode"] = chaps_code
        row["CHAPSPSettlementBankShortName"], row["CHAPSPSettlementBankFullName"] = bank_names(settles)
    if b.kind in ("bank", "irish") and rng.chance(0.35):
        row["CHAPSEStatus"] = "I"
        row["CHAPSELastChange"] = date(rng, 2008, 2020)
        row["CHAPSEEuroRoutingBICBank"] = b.bic
        row["CHAPSEEuroRoutingBICBranch"] = "XXX"
        row["CHAPSESettlementBankCode"] = chaps_code
        row["CHAPSESettlementBankShortName"], row["CHAPSESettlementBankFullName"] = bank_names(settles)
        row["CHAPSEReturnIndicator"] = "R" if rng.chance(0.5) else ""
    else:
        row["CHAPSEStatus"] = "N"

    # Cheque and credit clearing
    if irish:
        row["CCCCStatus"] = "N"
    else:
        row["CCCCStatus"] = "M" if settles == b.code else "F"
        row["CCCCLastChange"] = date(rng, 2012, 2024)
        row["CCCCSettlementBankCode"] = chaps_code
        row["CCCCSettlementBankShortName"], row["CCCCSettlementBankFullName"] = bank_names(settles)
        row["CCCCReturnIndicator"] = "R" if rng.chance(0.3) else ""
        row["CCCCGBNIIndicator"] = "N" if postcode_area(row["Postcode"]) == "BT" else "G"

    # Faster Payments
    if irish:
        row["FPSStatus"] = "N"
    else:
        fps = b.fps_settles
        row["FPSStatus"] = "M" if fps == b.code else "A"
        row["FPSLastChange"] = date(rng, 2008, 2024)
        row["FPSSettlementBank"] = fps
        row["FPSSettlementBankShortName"], row["FPSSettlementBankFullName"] = bank_names(fps)
        row["FPSHandlingBank"] = settles
        row["FPSHandlingBankShortName"], row["FPSHandlingBankFullName"] = bank_names(settles)
        if fps != b.code:
            row["FPSSettlementBankConnection"] = "%02d" % (1 + rng.below(5))
            row["FPSHandlingBankConnection"] = "%02d" % (1 + rng.below(5))
            row["FPSAgencyType"] = rng.pick(["D", "I"])
        row["FPSAccountNumberedFlag"] = rng.pick(["1", "1", "0", ""])
    return row


def postcode_area(pc):
    area = ""
    for ch in pc:
        if not ch.isalpha():
            break
        area += ch
    return area


def close(rng, row, redirect_to):
    """Marks a branch closed, its payments redirected to another branch."""
    when = date(rng, 2019, 2024)
    row["DeletedDate"] = when
    row["BACSClosedClearing"] = when
    row["CHAPSPClosedClearing"] = when if row["CHAPSPLastChange"] else ""
    row["CCCCClosedClearing"] = when if row["CCCCLastChange"] else ""
    row["FPSClosedClearing"] = when if row["FPSLastChange"] else ""
    row["BACSAllowedDirectDebits"] = row["BACSAllowedBankGiroCredits"] = "0"
    if redirect_to:
        row["BACSRedirectedFromFlag"] = "R"
        row["BACSRedirectedToSortCode"] = redirect_to
        if row["FPSLastChange"]:
            row["FPSRedirectedFromFlag"] = "R"
            row["FPSRedirectToSortCode"] = redirect_to


def build(seed=20240611):
    rng = Rng(seed)
    rows = []
    taken = set()
    for key in BANKS:
        count = COUNTS[key]
        # Some sort codes carry sub-branches under suffixes 01, 02, ...
        subs = 4 if count >= 30 else 1
        codes = allocate_sort_codes(rng, key, count - subs * 2, taken)
        bank_rows = [make_branch(rng, key, sc) for sc in codes]
        fixed = set(FIXED.get(key, []))
        plain = [r for r in bank_rows if r["SortCode"] not in fixed]
        for host in plain[1:1 + subs]:
            for suffix in (1, 2):
                sub = make_branch(rng, key, host["SortCode"], suffix, host["_place"])
                sub["MainBranchSortCode"] = host["SortCode"]
                bank_rows.append(sub)
        # Sub-offices with sort codes of their own, under a main branch.
        for r in plain[1 + subs:1 + subs + 3]:
            r["BranchTypeIndicator"] = "S"
            r["MainBranchSortCode"] = plain[0]["SortCode"]
        # Closed branches, most of them redirected to a branch that stays.
        for n, r in enumerate(plain[-3:]):
            close(rng, r, plain[0]["SortCode"] if n < 2 else "")
        rows.extend(bank_rows)
    # Sort codes the published account-validation cases use that the bank
    # layout above does not reach: copies of a branch of the same bank, added
    # after the random draws so that every other row stays as it is.
    for source, codes in EXTRA_COPIES.items():
        original = next(r for r in rows if r["SortCode"] == source)
        for code in codes:
            copy = dict(original)
            copy["SortCode"] = code
            rows.append(copy)
    rows.sort(key=lambda r: (r["SortCode"], r["SubBranchSuffix"]))
    # Agency members of the cheque clearing name the debit agency: the first
    # branch of their settlement bank.
    first = {}
    for r in rows:
        first.setdefault(r["OwnerBankCode"], r["SortCode"])
    for r in rows:
        if r["CCCCStatus"] == "F":
            r["CCCCDebitAgencySortCode"] = first[BY_CODE[r["OwnerBankCode"]].settles]
    return rows


def read_layout(path):
    """The rows of the directory layout table: field, old, name, size,
    column, conversion, codes."""
    fields = []
    with open(path, encoding="ascii") as f:
        lines = [l.rstrip("\n") for l in f if not l.startswith("#")]
    for line in lines[1:]:
        cells = line.split("\t")
        fields.append({"field": int(cells[0]), "old": None if cells[1] == "-" else int(cells[1]), "name": cells[2],
                       "size": None if cells[3] == "-" else int(cells[3]), "column": cells[4],
                       "conversion": cells[5], "codes": cells[6].split()})
    return fields


def split_parts(text, sizes):
    """Cuts a text at spaces into parts of at most the given sizes, as the
    reader joins them again with one space."""
    parts = [""] * len(sizes)
    i = 0
    for word in text.split(" "):
        while i < len(sizes) and len(parts[i] + " " + word if parts[i] else word) > sizes[i]:
            i += 1
        assert i < len(sizes), text
        parts[i] = parts[i] + " " + word if parts[i] else word
    assert " ".join(p for p in parts if p) == text, text
    return parts


def directory_fields(row, layout, count):
    """One office as the fields of a directory line of `count` fields."""
    out = [""] * count
    irish = row["BACSStatus"] == "I"
    targets = {}
    for f in layout:
        place = f["field"] if count == 96 else f["old"]
        if place is None or f["conversion"] == "ignore":
            continue
        columns = f["column"].split("|")
        for other in columns[1:] if not irish else columns[:1]:
            assert row[other] == "" or len(columns) == 1, (row["SortCode"], other)
        targets.setdefault(columns[-1] if irish else columns[0], []).append((place, f))
    for column, places in targets.items():
        value = row[column]
        if len(places) > 1:
            for (place, _), part in zip(places, split_parts(value, [f["size"] for _, f in places])):
                out[place - 1] = part
            continue
        place, f = places[0]
        if f["conversion"] == "allowed":
            assert value in ("0", "1"), value
            value = "" if value == "1" else f["codes"][0]
        elif column == "SubBranchSuffix" and value == "00":
            value = ""  # a main office has none
        out[place - 1] = value
    for f in layout:
        place = f["field"] if count == 96 else f["old"]
        if place is not None and f["size"] is not None:
            assert len(out[place - 1]) <= f["size"], (f["name"], out[place - 1])
    return out


def write_directory(path, rows, layout, count, header, newline):
    with open(path, "w", newline="", encoding="ascii") as f:
        if header:
            names = [""] * count
            for field in layout:
                place = field["field"] if count == 96 else field["old"]
                if place is not None:
                    names[place - 1] = field["name"]
            f.write("\t".join(names) + newline)
        for row in rows:
            f.write("\t".join(directory_fields(row, layout, count)) + newline)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-o", "--output", default=os.path.join(here, "branches.csv"))
    parser.add_argument("--directory", default=os.path.join(here, "directory_96.txt"))
    parser.add_argument("--directory82", default=os.path.join(here, "directory_82.txt"))
    parser.add_argument("--layout", default=os.path.join(here, "..", "reference", "directory_layout.tsv"))
    args = parser.parse_args()
    rows = build()
    with open(args.output, "w", newline="", encoding="ascii") as f:
        w = csv.DictWriter(f, fieldnames=COLUMNS, lineterminator="\n", extrasaction="ignore")
        w.writeheader()
        w.writerows(rows)
    layout = read_layout(args.layout)
    write_directory(args.directory, rows, layout, 96, True, "\n")
    write_directory(args.directory82, rows, layout, 82, False, "\r\n")


if __name__ == "__main__":
    main()
