"""Scale-out: a Dask dataframe validated on a local cluster of worker
processes, each opening its own session on the data folder, gives the
answers of one session."""

import pytest

import qevbank

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")
pd = pytest.importorskip("pandas")

from rows import account_rows, columns  # noqa: E402


def validate_partition(part, data_dir):
    """One partition in a worker: a session of its own, the answers as columns."""
    with qevbank.open(data_dir) as s:
        cols = s.validate_accounts(part["sort_code"], part["account_no"], as_columns=True)
    return pd.DataFrame({"result": [int(r) for r in cols["result"]], "valid": cols["valid"],
                         "reason": cols["reason"], "account_iban": cols["account_iban"]}, index=part.index)


def test_a_dask_dataframe_on_a_local_cluster(session):
    sort_codes, accounts, _, _ = columns(account_rows() * 50)
    frame = pd.DataFrame({"sort_code": sort_codes, "account_no": accounts})
    meta = pd.DataFrame({"result": pd.Series(dtype="int64"), "valid": pd.Series(dtype=bool),
                         "reason": pd.Series(dtype=object), "account_iban": pd.Series(dtype=object)})
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            assert len(client.scheduler_info()["workers"]) == 2
            got = dd.from_pandas(frame, npartitions=6).map_partitions(
                validate_partition, qevbank.SAMPLE_DATA, meta=meta).compute()
    expected = session.validate_accounts(frame["sort_code"], frame["account_no"])
    assert list(got["result"]) == [int(r.result) for r in expected]
    assert list(got["valid"]) == [r.valid for r in expected]
    assert list(got["reason"]) == [r.reason for r in expected]
    assert list(got["account_iban"]) == [r.account_iban for r in expected]
